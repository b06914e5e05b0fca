#pragma once

#include "settings/app_language.h"

#include <QString>
#include <QWidget>

class QPainter;

// The national flag of an interface language, drawn from plain shapes into w × h.
struct FlagPainter {
    AppLanguage language = AppLanguage::de;
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const FlagPainter& old) const { return old.language != language; }
};

// A flag box 1.2 × size wide and 0.8 × size high with a thin border. The label (the language's
// flag emoji) travels along for accessibility but is not drawn.
class LanguageFlag : public QWidget {
public:
    LanguageFlag(AppLanguage language, QString label, double size, QWidget* parent = nullptr);

    static QSizeF boxSize(double size) { return {1.2 * size, 0.8 * size}; }
    AppLanguage language() const { return painter_.language; }
    const QString& label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FlagPainter painter_;
    QString label_;
    double size_;
};
