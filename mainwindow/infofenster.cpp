/*
 * Builds two windows that show the program's name, version and file date: a frameless start-up
 * window and a modal-style about box with a close button. Both take the heading from titel(), the
 * version from util::GetExeVersionString() and the date from KompilierDatum(). The texts are set
 * once in the constructors and are not refreshed afterwards.
 */
#include "mainwindow/infofenster.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/util/installpaths.h"

namespace mainwindow {

namespace {

// Enlarges the label's own font by a factor instead of setting a fixed size, so headings follow
// the system font: at 10 pt, 2.2 gives 22 pt and 1.5 gives 15 pt. The parent owns the label.
QLabel *titel(const QString &text, QWidget *parent, qreal faktor)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * faktor);
    l->setFont(f);
    return l;
}

} // namespace

QString KompilierDatum(const QString &programmDatei)
{
    // An empty argument stands for the running program. The date is the file's last modification,
    // read from the file system at each call, not a value built into the program.
    const QFileInfo datei(programmDatei.isEmpty() ? QCoreApplication::applicationFilePath() : programmDatei);
    if (!datei.exists())
        return {};
    return QLocale(QLocale::German).toString(datei.lastModified().date(), QLocale::ShortFormat);
}

TFrm_Info::TFrm_Info(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Frm_Info"));
    setWindowTitle(QStringLiteral("Tessil-Kelv 3"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Only these two roles change. Child labels inherit the palette, so they appear in white on
    // the blue ground without colours of their own.
    pal.setColor(QPalette::Window, QColor(0, 84, 140));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 20, 24, 16);
    auto *bild = titel(QStringLiteral("Tessil-Kelv 3"), this, 2.2);
    bild->setObjectName(QStringLiteral("Image1"));
    bild->setAlignment(Qt::AlignCenter);
    lay->addWidget(bild);
    auto *hinweis = new QLabel(
        QStringLiteral(
            "Zur besseren Lesbarkeit werden in diesem Programm ohne Diskriminierungsabsichten Begriffe wie "
            "\"Schüler\", \"Lehrer\", \"Erzieher\" usw. verwendet, womit die weiblichen und männlichen "
            "Personen gemeint sind."),
        this);
    hinweis->setWordWrap(true);
    lay->addWidget(hinweis);
    lblVersion = new QLabel(QStringLiteral("Version ") + util::GetExeVersionString(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lay->addWidget(lblVersion);
    // Without the program file the line keeps its design text.
    lblCompiled = new QLabel(QStringLiteral("Kompiliert am:"), this);
    lblCompiled->setObjectName(QStringLiteral("lblCompiled"));
    if (const QString datum = KompilierDatum(); !datum.isEmpty())
        lblCompiled->setText(QStringLiteral("Kompiliert am: ") + datum);
    lay->addWidget(lblCompiled);
    // The fixed width gives the word-wrapped notice a definite line length; the height follows
    // from the layout.
    setFixedWidth(460);
}

TFrm_MortaneInfo::TFrm_MortaneInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_MortaneInfo"));
    setWindowTitle(QStringLiteral("Info"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(titel(QStringLiteral("Tessil-Kelv 3"), this, 1.5));
    lblVersion = new QLabel(QStringLiteral("Version ") + util::GetExeVersionString() + QLatin1Char('\n') +
                                QStringLiteral("Kompiliert am: ") + KompilierDatum() + QLatin1Char('\n'),
                            this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lay->addWidget(lblVersion);
    auto *knoepfe = new QHBoxLayout;
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    // As the default button it also reacts to Enter.
    schliessen->setDefault(true);
    knoepfe->addStretch();
    knoepfe->addWidget(schliessen);
    lay->addLayout(knoepfe);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(320);
}

} // namespace mainwindow
