#pragma once

// Text with markup in it, as a user, a file name or a stored setting may
// carry it, and whether a widget shows such text as it is rather than as
// rich text (bold, a link, a picture loaded from a local file).

#include <QString>
#include <QStringList>
#include <QTextDocument>

namespace quillon::test {

// Markup that rich text would read: tags that change the letters, a
// picture from a local file, a link, a heading.
inline QStringList MarkupTexts() {
    return {QStringLiteral("<b>bold</b> land"), QStringLiteral("<b>bold land"),
            QStringLiteral("<img src=icon.png>"), QStringLiteral("<a href=x>link"),
            QStringLiteral("<h1>big")};
}

// The same without a '/', so that each can be a file's name.
inline QStringList MarkupNames() {
    QStringList names;
    for (const QString &text : MarkupTexts()) {
        if (!text.contains(QLatin1Char('/'))) names << text;
    }
    return names;
}

// Whether text in format (a label's or a message box's) is shown letter for
// letter.
inline bool ShownAsItIs(Qt::TextFormat format, const QString &text) {
    return format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text));
}

}  // namespace quillon::test
