#pragma once

// "Beam headings…": the beam-heading table of the current top point, the
// rows of places/beam_table.h (countries, cty.dat entities, capitals or
// cities) with the bearing and distance of the short and the long path.
// Sortable columns, a filter box, copy, Save CSV…; choosing a row makes its
// place the target.

#include <vector>

#include <QCoreApplication>
#include <QDialog>
#include <QString>

#include "places/beam_table.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quillon {

class Form1;

class BeamDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(BeamDialog)

public:
    explicit BeamDialog(Form1 &form);

    QComboBox *cboList;    // countries, prefixes, capitals, cities
    QLineEdit *txtFilter;  // rows whose name, prefix or country hold the text
    QTableWidget *grdRows;
    QPushButton *cmdCopy;
    QPushButton *cmdSave;

    // Fills the table for the top point and the list chosen.
    void Fill();
    // The rows shown, in their order, as CSV with a header line.
    QString Csv() const;
    // Writes Csv() to path; false with a message box when it cannot.
    bool SaveCsv(const QString &path);
    // Makes the place of the table's row (as shown) the target.
    void ChooseRow(int row);

private:
    void Filter();

    Form1 &m_form;
};

}  // namespace quillon
