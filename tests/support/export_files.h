#pragma once

// Helpers shared by the large-image window tests: a user who answers the save
// dialog and the overwrite prompt from a script, a picture whose every pixel
// differs from its neighbours, and a reader of bitmap file headers.

#include <QAbstractButton>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <vector>

#include "export/form_large.h"

namespace quillon::testing {

// What the scripted user saw in one showing of the overwrite prompt.
struct PromptSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    Qt::TextFormat textFormat = Qt::AutoText;
};

// What it saw in one showing of the save dialog.
struct DialogSeen {
    QStringList nameFilters;
    QString selectedFilter;
    QString typedName;  // the name in the dialog's name box when shown
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    bool confirmsOverwrite = true;
    QString defaultSuffix;
};

// The name box of Qt's own file dialog, the one used offscreen.
inline QLineEdit *NameBox(QFileDialog &dialog) {
    return dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

inline PromptSeen Seen(const QMessageBox &box) {
    PromptSeen seen;
    seen.title = box.windowTitle();
    seen.text = box.text();
    seen.icon = box.icon();
    seen.buttons = box.standardButtons();
    seen.defaultButton = box.standardButton(box.defaultButton());
    seen.escapeButton = box.standardButton(box.escapeButton());
    seen.textFormat = box.textFormat();
    return seen;
}

// Answers the window's save dialog and prompt from queues: each showing of
// the dialog takes the next name (an empty one cancels the dialog), each
// prompt the next answer. Records what was shown, and the messages of failed
// saves, each acknowledged at once: no window waits for a user.
struct ScriptedUser {
    std::deque<QString> names;
    std::deque<QMessageBox::StandardButton> answers;
    std::vector<DialogSeen> dialogs;
    std::vector<PromptSeen> prompts;
    std::vector<PromptSeen> messages;

    void AnswerFor(FormLarge &form) {
        form.showSaveDialog = [this](QFileDialog &dialog) {
            DialogSeen seen;
            seen.nameFilters = dialog.nameFilters();
            seen.selectedFilter = dialog.selectedNameFilter();
            if (QLineEdit *box = NameBox(dialog)) seen.typedName = box->text();
            seen.acceptMode = dialog.acceptMode();
            seen.confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            seen.defaultSuffix = dialog.defaultSuffix();
            dialogs.push_back(seen);
            // An unscripted showing cancels, so a runaway loop ends.
            const QString name = names.empty() ? QString() : names.front();
            if (!names.empty()) names.pop_front();
            if (name.isEmpty()) return int(QDialog::Rejected);
            dialog.selectFile(name);
            return int(QDialog::Accepted);
        };
        form.showMessage = [this](QMessageBox &message) {
            messages.push_back(Seen(message));
            return int(QMessageBox::Ok);
        };
        form.showPrompt = [this](QMessageBox &prompt) {
            prompts.push_back(Seen(prompt));
            const QMessageBox::StandardButton answer =
                answers.empty() ? QMessageBox::Cancel : answers.front();
            if (!answers.empty()) answers.pop_front();
            return int(answer);
        };
    }
};

// A picture in the renderer's pixel format whose neighbouring pixels all
// differ, so that any shift, flip, scaling or channel swap shows.
inline QImage PatternPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGBX8888);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t r = std::uint32_t(x * 7 + y) & 0xFF;
            const std::uint32_t g = std::uint32_t(y * 5 + (x >> 3)) & 0xFF;
            const std::uint32_t b = std::uint32_t(x ^ (y * 3)) & 0xFF;
            row[x] = 0xFF000000u | (b << 16) | (g << 8) | r;
        }
    }
    return image;
}

// Picture1 resized to the picture's size and filled with it, as an export's
// render leaves it.
inline void FillPicture1(FormLarge &form, const QImage &picture) {
    form.Picture1->resize(picture.size());
    form.Picture1->PaintPicture(picture, picture.rect(), picture.rect());
}

// The header fields of a bitmap file that matter here.
struct BitmapHeader {
    bool valid = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bitsPerPixel = 0;
};

inline BitmapHeader ReadBitmapHeader(const QString &path) {
    QFile file(path);
    BitmapHeader header;
    if (!file.open(QIODevice::ReadOnly)) return header;
    const QByteArray bytes = file.read(54);
    if (bytes.size() < 54 || !bytes.startsWith("BM")) return header;
    auto le = [&bytes](int at, int size) {
        std::uint32_t v = 0;
        for (int i = size - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(bytes[at + i]);
        return v;
    };
    header.valid = true;
    header.width = std::int32_t(le(18, 4));
    header.height = std::int32_t(le(22, 4));
    header.bitsPerPixel = int(le(28, 2));
    return header;
}

// A file's whole contents; empty when it cannot be read.
inline QByteArray Contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names in a folder, hidden ones included.
inline QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

}  // namespace quillon::testing
