#pragma once

struct QvTheme;

// Puts the theme on the application: its palette, font and style sheet. Widgets that exist already
// end up with the font a widget made afterwards gets, so the window looks the same whether the
// theme came before its views or after them, and after every scheme change.
void applyAppTheme(const QvTheme& theme);
