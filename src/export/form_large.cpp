#include "export/form_large.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStringList>

#include <algorithm>
#include <cstdint>

#include "assets.h"
#include "files/save_file.h"
#include "forms/describe.h"
#include "layout/window_layout.h"

namespace quillon {

namespace {

constexpr forms::ColorRef White = 0x00FFFFFF;

// The band right of the caption, left of the close button.
constexpr QRect ReadoutPlace(300, 7, 700, 16);

// The normal cells of the round map's switch: "Round map", "Rectangle".
constexpr QRect RoundMapCell(0, 33, 113, 33);
constexpr QRect RectangleCell(0, 66, 113, 33);

// The preview: Picture1 fills it for a rectangle.
constexpr QRect PreviewPlace(0, 0, 1000, 500);

}  // namespace

FormLarge::FormLarge(QWidget *owner, const forms::SpriteSheet &imgButtons)
    : forms::SkinnedForm(QString::fromLatin1(assets::largeBackground), owner, Qt::Dialog),
      imgButtons2(QString::fromLatin1(assets::saveButton)),
      showSaveDialog([](QFileDialog &dialog) { return dialog.exec(); }),
      showPrompt([](QMessageBox &prompt) { return prompt.exec(); }),
      showMessage([](QMessageBox &message) { return message.exec(); }) {
    setWindowTitle(QStringLiteral("Form2"));

    // Created back to front: a later sibling lies in front of an earlier one.
    Picture1 = new forms::PictureBox(this, forms::PictureBox::Kind::Persistent, White);
    Picture1->setGeometry(48, 48, 417, 281);
    Picture1->hide();

    pctPreview = new forms::PictureBox(this, forms::PictureBox::Kind::Persistent, White);
    pctPreview->setGeometry(layout::LargePreview);

    pctSave = new forms::SpriteButton(this, imgButtons2, QRect(0, 0, 113, 33), QRect(113, 0, 113, 33));
    pctSave->move(layout::SaveButton.topLeft());
    pctSave->action = [this] { SaveLargeImage(); };

    pctRound = new forms::SpriteButton(this, imgButtons2, RoundMapCell, RoundMapCell.translated(113, 0));
    pctRound->move(layout::RoundButton.topLeft());
    pctRound->action = [this] { ToggleRound(); };

    pctClose = new forms::SpriteButton(this, imgButtons, QRect(0, 0, 20, 20), QRect(20, 0, 20, 20));
    pctClose->move(layout::LargeCloseButton.topLeft());
    // Closing ends the modal showing; the owner of the object then unloads it.
    pctClose->action = [this] { close(); };

    lblReadout = new QLabel(this);
    lblReadout->setGeometry(ReadoutPlace);
    QFont readoutFont(QStringLiteral("DejaVu Sans"));
    readoutFont.setPixelSize(12);
    readoutFont.setBold(true);
    lblReadout->setFont(readoutFont);
    lblReadout->setStyleSheet(QStringLiteral("QLabel { color: #f0f0f0; background: transparent; }"));
    lblReadout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblReadout->setTextFormat(Qt::PlainText);
    // The band stays a drag zone under the text.
    lblReadout->setAttribute(Qt::WA_TransparentForMouseEvents);
    pctPreview->setMouseTracking(true);
    pctPreview->installEventFilter(this);

    forms::Describe(*pctPreview, tr("Exported map"),
                    tr("The map as it is saved · The top band reads the point under the pointer"));
    forms::Describe(*pctSave, tr("Save image"),
                    tr("Save the map as a BMP file, or as a PNG file when the name ends in .png"));
    DescribeRoundButton();
    forms::Describe(*pctClose, tr("Close"), tr("Close this window"));
    lblReadout->setAccessibleName(tr("Readout"));
    lblReadout->setAccessibleDescription(tr("What lies under the pointer on the map"));
    Picture1->setAccessibleName(tr("Exported map"));

    comDlg = new QFileDialog(this);
    comDlg->setAcceptMode(QFileDialog::AcceptSave);
    // The program asks its own overwrite question, and writes the name
    // exactly as typed: no extension is added.
    comDlg->setOption(QFileDialog::DontConfirmOverwrite);
    // Qt's own dialog: a desktop's native one may add ".bmp" to a typed name
    // or ask its own overwrite question before ours.
    comDlg->setOption(QFileDialog::DontUseNativeDialog);
    comDlg->setDefaultSuffix(QString());

    Load();
}

FormLarge::~FormLarge() = default;

void FormLarge::Load() {
    iMouseMode = forms::MouseNone;
    pctClose->PaintNormal();
    pctSave->PaintNormal();
    pctRound->PaintNormal();
}

void FormLarge::DescribeRoundButton() {
    if (m_showingRound) {
        forms::Describe(*pctRound, tr("Rectangle"), tr("Show the rectangle again"));
    } else {
        forms::Describe(*pctRound, tr("Round map"),
                        tr("Show the round map of the same top point: the top point at the centre"));
    }
}

void FormLarge::ToggleRound() {
    if (!makeRound) return;
    if (m_showingRound) {
        m_showingRound = false;
        pctRound->SetCells(RoundMapCell, RoundMapCell.translated(113, 0));
        DescribeRoundButton();
        ShowPicture(m_rectangle, PreviewPlace);
        return;
    }
    if (m_round.isNull()) {
        m_rectangle = Picture1->Image();
        m_round = makeRound();
        if (m_round.isNull()) return;
        m_round = m_round.convertToFormat(QImage::Format_RGBA8888);
    }
    m_showingRound = true;
    pctRound->SetCells(RectangleCell, RectangleCell.translated(113, 0));
    DescribeRoundButton();
    // Picture1 holds what a bitmap of the disc holds: the colours as they
    // are, the transparent outside black.
    QImage opaque = m_round;
    for (int y = 0; y < opaque.height(); ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x) row[x] |= 0xFF000000u;  // the alpha byte
    }
    opaque.reinterpretAsFormat(QImage::Format_RGBX8888);
    // A disc as high as the preview, at its middle.
    const int side = std::min(PreviewPlace.height(), opaque.height());
    ShowPicture(opaque, QRect((PreviewPlace.width() - side) / 2, 0, side, side));
}

QImage FormLarge::ShownMap() const { return m_showingRound ? m_round : Picture1->Image(); }

void FormLarge::ShowPicture(const QImage &picture, const QRect &place) {
    Picture1->resize(picture.size());
    Picture1->PaintPicture(picture, picture.rect(), picture.rect());
    m_shownPlace = place;
    // The preview's room beside a disc is black, as a bitmap's outside.
    if (place != PreviewPlace) {
        QImage black(pctPreview->size(), QImage::Format_RGBX8888);
        black.fill(Qt::black);
        pctPreview->PaintPicture(black, PreviewPlace, PreviewPlace);
    }
    pctPreview->PaintPicture(picture, place, picture.rect(), place.size() != picture.size());
}

void FormLarge::SaveLargeImage() {
    for (;;) {
        // Read when asked, not at start-up: in the language of the
        // translation installed by then.
        const QString bitmapFilter = tr("Bitmaps (*.bmp)");
        comDlg->setNameFilters({bitmapFilter, tr("PNG images (*.png)")});
        comDlg->selectNameFilter(bitmapFilter);
        // Offer the last name chosen in this window; a native dialog does not
        // keep it between showings by itself.
        if (!m_fileName.isEmpty()) comDlg->selectFile(m_fileName);
        // A cancelled dialog ends the save at once.
        if (showSaveDialog(*comDlg) != QDialog::Accepted) return;
        const QStringList names = comDlg->selectedFiles();
        if (names.isEmpty()) return;
        const QString F = names.first();
        m_fileName = F;

        // Only a regular file is ever replaced: a folder, a device or a pipe
        // (or a link to one) is refused before anything is asked.
        const std::string path = QFile::encodeName(F).toStdString();
        if (const files::SaveError e = files::NotARegularFile(path)) {
            ShowSaveFailure(F, QString::fromStdString(e.reason));
            return;
        }

        // An ordinary file (or a link to one) asks first; folders do not.
        // Hidden (dot) files ask too: replacing one unasked would lose it.
        if (QFileInfo(F).isFile()) {
            QMessageBox prompt(QMessageBox::Information, F, tr("This file already exists. Overwrite it?"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
            prompt.setDefaultButton(QMessageBox::Yes);
            prompt.setEscapeButton(QMessageBox::Cancel);
            const int answer = showPrompt(prompt);
            if (answer == QMessageBox::No) continue;  // ask for another name
            if (answer != QMessageBox::Yes) return;   // Cancel, or dismissed
        }

        // A failed write leaves F as it was; the user is told why, since a
        // silent failure would pass for a saved picture.
        // The name decides the format; a name without ".png" (no extension,
        // ".bmp" or any other) is written as a bitmap, as it always was.
        const bool png = QFileInfo(F).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
        // A PNG of the disc keeps its transparent outside.
        const QString reason =
            png && m_showingRound
                ? QString::fromStdString(files::SaveImage(m_round, path, QByteArrayLiteral("png")).reason)
                : WritePicture(Picture1->Image(), path,
                               png ? QByteArrayLiteral("png") : QByteArrayLiteral("bmp"));
        if (!reason.isEmpty()) ShowSaveFailure(F, reason);
        return;
    }
}

QString FormLarge::WritePicture(const QImage &picture, const std::string &path, const QByteArray &format) {
    // 32-bit pixels without alpha are written as a 24-bit bitmap, which holds
    // every colour of the render exactly.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return tr("not enough memory");

    // Written beside F and renamed over it once complete: a failed write
    // (a folder that cannot be written, a full disk) leaves F, if it
    // existed, as it was. The format is given, not guessed from the name,
    // which may have no extension or another one.
    const files::SaveError e = files::SaveImage(image, path, format);
    return QString::fromStdString(e.reason);
}

bool FormLarge::eventFilter(QObject *watched, QEvent *event) {
    const auto &read = m_showingRound ? describeRound : describe;
    if (watched == pctPreview && read) {
        if (event->type() == QEvent::MouseMove) {
            // The preview shows Picture1 scaled into m_shownPlace: the pixel
            // under the pointer is the one of Picture1 it was taken from.
            const QPointF at =
                static_cast<QMouseEvent *>(event)->position() - QPointF(m_shownPlace.topLeft());
            const int w = Picture1->width();
            const int h = Picture1->height();
            const int x = int(at.x() * w / m_shownPlace.width());
            const int y = int(at.y() * h / m_shownPlace.height());
            if (at.x() < 0 || at.y() < 0 || x >= w || y >= h) {
                lblReadout->setText(m_idleReadout);
            } else {
                lblReadout->setText(read(x, y));
            }
        } else if (event->type() == QEvent::Leave) {
            lblReadout->setText(m_idleReadout);
        }
    }
    return SkinnedForm::eventFilter(watched, event);
}

void FormLarge::SetIdleReadout(const QString &text) {
    m_idleReadout = text;
    lblReadout->setText(text);
}

void FormLarge::ShowSaveFailure(const QString &F, const QString &reason) {
    QMessageBox message(QMessageBox::Warning, QStringLiteral("Quillon"),
                        tr("The map was not saved.\n\n%1: %2").arg(F, reason), QMessageBox::Ok, this);
    // The file name and the system's reason are shown as they are, never
    // read as markup.
    message.setTextFormat(Qt::PlainText);
    showMessage(message);
}

}  // namespace quillon
