#include "mainwindow/beam_dialog.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "geometry/angles.h"
#include "mainwindow/form1.h"
#include "mainwindow/target_controls.h"
#include "overlay/number_text.h"
#include "overlay/target_overlay.h"
#include "places/geodesic.h"

namespace quillon {

namespace {

enum Column { Name, Where, ShortBearing, ShortDistance, LongBearing, LongDistance, Wgs84Azimuth, Columns };

// A cell that sorts by its number and shows it with one decimal.
QTableWidgetItem *NumberItem(double value) {
    auto *item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, std::nearbyint(value * 10) / 10);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString CsvField(const QString &s) {
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"'))) return s;
    QString quoted = s;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

BeamDialog::BeamDialog(Form1 &form) : QDialog(&form), m_form(form) {
    setWindowTitle(tr("Beam headings"));
    resize(640, 480);
    cboList = new QComboBox(this);
    cboList->addItems({tr("Countries"), tr("Prefixes (cty.dat)"), tr("Capitals"), tr("Cities")});
    txtFilter = new QLineEdit(this);
    txtFilter->setPlaceholderText(tr("Filter"));
    txtFilter->setClearButtonEnabled(true);
    grdRows = new QTableWidget(0, Columns, this);
    grdRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRows->verticalHeader()->hide();
    grdRows->horizontalHeader()->setStretchLastSection(true);
    cmdCopy = new QPushButton(tr("Copy"), this);
    cmdSave = new QPushButton(tr("Save CSV…"), this);
    auto *close = new QPushButton(tr("Close"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(cboList);
    top->addWidget(txtFilter, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdSave);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(grdRows, 1);
    column->addLayout(buttons);

    connect(cboList, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
    connect(txtFilter, &QLineEdit::textChanged, this, [this] { Filter(); });
    connect(grdRows, &QTableWidget::cellActivated, this, [this](int row, int) { ChooseRow(row); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Csv()); });
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, tr("Save CSV"), QStringLiteral("beam-headings.csv"), tr("CSV (*.csv)"));
        if (!path.isEmpty()) SaveCsv(path);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    Fill();
}

void BeamDialog::Fill() {
    const BeamList list = static_cast<BeamList>(cboList->currentIndex());
    const LatLon from = TopPointOf(m_form.session.Top().Rotated());
    const std::vector<BeamRow> rows = BeamRows(WindowPlaces(m_form.atlasPath), from, list, 0);
    const QString units = QString::fromUtf8(UnitName(m_form.session.Choices().units));
    grdRows->setSortingEnabled(false);
    grdRows->clearContents();
    grdRows->setRowCount(int(rows.size()));
    grdRows->setHorizontalHeaderLabels({tr("Name"), list == BeamList::Prefixes ? tr("Prefix") : tr("Country"),
                                        tr("Short °"), tr("Short %1").arg(units), tr("Long °"),
                                        tr("Long %1").arg(units), tr("WGS84 °")});
    for (int r = 0; r < int(rows.size()); ++r) {
        const BeamRow &row = rows[std::size_t(r)];
        auto *name = new QTableWidgetItem(QString::fromStdString(row.name));
        name->setData(Qt::UserRole, row.position.lat);
        name->setData(Qt::UserRole + 1, row.position.lon);
        grdRows->setItem(r, Name, name);
        grdRows->setItem(r, Where,
                         new QTableWidgetItem(
                             QString::fromStdString(list == BeamList::Prefixes ? row.prefix : row.country)));
        const double sigma = row.path.sigma;
        grdRows->setItem(r, ShortBearing, NumberItem(row.path.shortBearing.value_or(0)));
        grdRows->setItem(r, ShortDistance, NumberItem(ArcLength(sigma, m_form.session.Choices().units)));
        grdRows->setItem(r, LongBearing, NumberItem(row.path.longBearing.value_or(0)));
        grdRows->setItem(r, LongDistance,
                         NumberItem(ArcLength(2 * ExactPi - sigma, m_form.session.Choices().units)));
        grdRows->setItem(r, Wgs84Azimuth, NumberItem(Wgs84Path(from, row.position).azimuthFrom));
    }
    grdRows->setSortingEnabled(true);
    grdRows->resizeColumnsToContents();
    Filter();
}

void BeamDialog::Filter() {
    const QString text = txtFilter->text().trimmed();
    for (int r = 0; r < grdRows->rowCount(); ++r) {
        const bool shown = text.isEmpty() ||
                           grdRows->item(r, Name)->text().contains(text, Qt::CaseInsensitive) ||
                           grdRows->item(r, Where)->text().contains(text, Qt::CaseInsensitive);
        grdRows->setRowHidden(r, !shown);
    }
}

QString BeamDialog::Csv() const {
    QString out;
    for (int c = 0; c < Columns; ++c) {
        out += (c ? QStringLiteral(",") : QString()) + CsvField(grdRows->horizontalHeaderItem(c)->text());
    }
    out += QLatin1Char('\n');
    for (int r = 0; r < grdRows->rowCount(); ++r) {
        if (grdRows->isRowHidden(r)) continue;
        for (int c = 0; c < Columns; ++c) {
            const QTableWidgetItem *item = grdRows->item(r, c);
            QString cell = item->text();
            if (c >= ShortBearing) {
                cell = QString::fromStdString(
                    FixedText(item->data(Qt::DisplayRole).toDouble(), 1, false, false));
            }
            out += (c ? QStringLiteral(",") : QString()) + CsvField(cell);
        }
        out += QLatin1Char('\n');
    }
    return out;
}

bool BeamDialog::SaveCsv(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Csv().toUtf8()) < 0 ||
        !file.flush()) {
        QMessageBox::warning(this, tr("Beam headings"),
                             tr("%1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

void BeamDialog::ChooseRow(int row) {
    const QTableWidgetItem *name = grdRows->item(row, Name);
    if (!name) return;
    m_form.session.SetTarget(
        LatLon{name->data(Qt::UserRole).toDouble(), name->data(Qt::UserRole + 1).toDouble()});
}

}  // namespace quillon
