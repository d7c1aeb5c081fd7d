// Captions of the framework's painted controls (button, gauge, label): lines
// cut at breaks and wrapped, shortened with "...", aligned, underlined at "&"
// and drawn with a gray shadow.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>

class TDBitmap;

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };

// Draws Caption into T with the bitmap's canvas font, text colour and
// background. Lines end at CR, LF or CR LF; with WordWrap a line also ends at
// its last space (or before the character) that would make it wider than T,
// while fewer than (lines that fit in T) - 1 have been cut. A line still wider
// than T is shortened to fit with "..."; the result tells whether any was. The
// shadow is ShadowDepth copies in gray at (s, s) .. (1, 1) below the text.
bool DrawCaption(TDBitmap& Bitmap, const QString& Caption, const QRect& T, TAlignment Alignment, TTextLayout Layout,
                 bool WordWrap, int ShadowDepth);
