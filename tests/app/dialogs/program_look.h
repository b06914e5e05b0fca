#pragma once

// The program's look for the time of a test: the scheme's palette, font and style sheet on the
// application, as the program puts them there; what was there before comes back afterwards.

#include "theme/qv_colors.h"
#include "theme/qv_scheme.h"
#include "theme/qv_theme.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>

struct ProgramLook {
    explicit ProgramLook(const QvScheme& scheme = QvColors::aktiv())
    {
        QvColors::setAktiv(scheme);
        applyAppTheme(QvTheme::forActiveScheme());
    }
    ~ProgramLook()
    {
        QvColors::setAktiv(scheme);
        QApplication::setFont(font);
        QApplication::setPalette(palette);
        qApp->setStyleSheet(sheet);
    }
    ProgramLook(const ProgramLook&) = delete;
    ProgramLook& operator=(const ProgramLook&) = delete;

    const QvScheme scheme = QvColors::aktiv();
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    const QString sheet = qApp->styleSheet();
};
