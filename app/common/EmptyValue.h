#pragma once

#include <QFont>
#include <QString>
#include <QVariant>

namespace tavisto {

// An empty value where it is named (a menu entry, a condition, a row or column of counts, a
// legend) reads "(leer)", in italics, instead of showing as nothing.
inline QString NamedValue(const QString& text) {
    return text.isEmpty() ? QStringLiteral("(leer)") : text;
}

// The font that names text: font itself, in italics for an empty text.
inline QFont NamedValueFont(QFont font, const QString& text) {
    if (text.isEmpty()) font.setItalic(true);
    return font;
}

// A model's font for a cell or header that names text: none (the view's) but for an empty
// text, which is in italics.
inline QVariant NamedValueFontRole(const QString& text) {
    return text.isEmpty() ? QVariant(NamedValueFont(QFont(), text)) : QVariant();
}

}  // namespace tavisto
