#pragma once

#include "sheet/engrave/display_list.h"
#include "sheet/engrave/note_row_layout.h"

class QPainter;

// Draws display items onto any painter (screen, image or PDF) with the bundled music fonts;
// glyphs stand on their baseline at the item's point. A missing music font draws no glyphs
// (the glyph code logs it once). Multi-bar rest and special barline items belong to the bar
// frame's painters and are skipped here.
void paintDisplayItems(QPainter& p, const DisplayList& items, size_t from, size_t to);

// The row's layers under the staff click layer, and those above it.
void paintNoteRowBelowClickLayer(QPainter& p, const NoteRowLayout& layout);
void paintNoteRowAboveClickLayer(QPainter& p, const NoteRowLayout& layout);
