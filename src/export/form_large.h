#pragma once

// FormLarge: the large-image window.
//
// A borderless 1042 × 580 window kept out of the taskbar and shown modally
// over the main window. Its hidden Picture1 holds the full-size render of an
// export (1000 × 500 or 1600 × 800), pctPreview a 1000 × 500 view of it, and
// its save button writes Picture1 to a bitmap file chosen by the user. The
// top band (y < 29) drags the window; the close button closes it.
//
// Each export loads a new window: the object lives from one export until its
// close button, so the mouse state and the save dialog's file name start
// afresh every time.

#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <functional>
#include <string>

#include "forms/skinned_form.h"
#include "forms/sprite_button.h"
#include "layout/window_layout.h"

class QFileDialog;
class QLabel;
class QMessageBox;

namespace quillon {

class FormLarge : public forms::SkinnedForm {
    Q_DECLARE_TR_FUNCTIONS(FormLarge)

public:
    static constexpr int Width = layout::LargeWindow.width();
    static constexpr int Height = layout::LargeWindow.height();

    // Loads the window over owner (the main window), which keeps it in front
    // and out of the taskbar. imgButtons is the main window's sheet of window
    // buttons: the close button shows its close cells. Runs the load step.
    FormLarge(QWidget *owner, const forms::SpriteSheet &imgButtons);
    ~FormLarge() override;

    // Asks for a file name and writes Picture1, the full-size render (or the
    // round map while it is shown, see ToggleRound), to it
    // as a 24-bit bitmap file, or as a PNG file when the name ends in ".png"
    // (any case): the dialog offers "Bitmaps (*.bmp)", chosen, and
    // "PNG images (*.png)", and the name alone decides the format. An existing ordinary file is replaced only
    // after the overwrite prompt is answered Yes; a name that is not a
    // regular file (a folder, a device, a pipe, or a link to one) is never
    // replaced. When the picture cannot be written, a message box titled
    // "Quillon" gives the system's reason ("No space left on device"); the
    // window stays open, its pictures unchanged.
    //
    // The file is written to a temporary file beside the chosen name and
    // takes that name only once complete, so a failed write (a folder that
    // cannot be written, a full disk) leaves an existing file whole. A
    // symbolic link to a file stays a link; the file it names is replaced.
    void SaveLargeImage();

    // Sprite sheet of the save button (normal cell 0, 0, 113, 33, pressed
    // cell 113, 0, 113, 33) and of the round map's switch ("Round map" in
    // row y 33, "Rectangle" in row y 66).
    forms::SpriteSheet imgButtons2;

    // Front to back.
    forms::SpriteButton *pctClose = nullptr;  // 1013, 5; closes the window
    forms::SpriteButton *pctRound = nullptr;  // 147, 64; runs ToggleRound
    forms::SpriteButton *pctSave = nullptr;   // 28, 64; runs SaveLargeImage
    forms::PictureBox *pctPreview = nullptr;  // 21, 57, 1000 × 500, white
    forms::PictureBox *Picture1 = nullptr;    // hidden, resized to the export

    // The readout in the title band, clear of the caption and the map:
    // describe's text for the pixel of Picture1 under the pointer while it
    // is over the preview, the idle text otherwise (and the idle text
    // without describe).
    QLabel *lblReadout = nullptr;
    std::function<QString(int x, int y)> describe;
    // Sets the idle text (at first ""), shown at once: what the readout says
    // while the pointer is off the map, such as the moment a map was shaded
    // for.
    void SetIdleReadout(const QString &text);

    // The round map. Once the export has put the rectangle into Picture1 and
    // the preview, ToggleRound (the "Round map" button) switches what the
    // window shows and saves to the disc that makeRound draws (asked for at
    // the first switch and kept): Picture1 becomes the disc, black outside
    // it, and the preview shows it at its middle, pixel for pixel when it is
    // 500 pixels across, smoothly reduced when larger, on black. Saving then
    // writes the disc: a PNG keeps the outside transparent, a bitmap has it
    // black. Pressed again (now labelled "Rectangle") it brings back the
    // rectangle exactly as it was. Without makeRound the button does
    // nothing. describeRound reads pixel (x, y) of the disc ("" outside it).
    std::function<QImage()> makeRound;  // N × N, Format_RGBA8888, 0 outside
    std::function<QString(int x, int y)> describeRound;
    void ToggleRound();
    bool ShowingRound() const { return m_showingRound; }
    // The map the window shows and saves: the disc with its transparent
    // outside while the round map shows, else Picture1's picture.
    QImage ShownMap() const;

    // The save dialog, kept for the window's life so that it offers the last
    // name chosen. Never given a title, default suffix, folder or name.
    QFileDialog *comDlg = nullptr;

    // How the save dialog and the overwrite prompt are shown: each returns
    // the dialog's result (QDialog::Accepted / Rejected, or the
    // QMessageBox::StandardButton chosen). Both run exec() unless replaced,
    // as tests do to answer for the user.
    std::function<int(QFileDialog &)> showSaveDialog;
    std::function<int(QMessageBox &)> showPrompt;
    // How the message of a failed save is shown: exec() unless replaced.
    std::function<int(QMessageBox &)> showMessage;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Load();
    // The round map switch's tooltip and names, for what it does next.
    void DescribeRoundButton();

    QString m_fileName;  // the last name chosen in the save dialog
    QString m_idleReadout;
    // Shows picture (Picture1's new contents) in the preview, within the
    // preview rectangle place.
    void ShowPicture(const QImage &picture, const QRect &place);

    bool m_showingRound = false;
    QImage m_rectangle;                   // Picture1 as the export left it
    QImage m_round;                       // the disc with its transparent outside, once made
    QRect m_shownPlace{0, 0, 1000, 500};  // where the preview shows Picture1
    // Writes picture to path (F in the file system's encoding) in format
    // ("bmp" or "png"), through a temporary file. Gives why it failed, ""
    // when written; on failure F is untouched.
    static QString WritePicture(const QImage &picture, const std::string &path, const QByteArray &format);
    // Tells the user, in a message box over this window, that saving as F
    // failed and why.
    void ShowSaveFailure(const QString &F, const QString &reason);
};

}  // namespace quillon
