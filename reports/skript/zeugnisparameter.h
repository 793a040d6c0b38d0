#pragma once

// The certificate parameters: when lessons start again and the two parents' consultation days,
// kept per school-year section in the settings store's in-memory data for the program run and per
// user in the registry; the script procedure ZeugnisParameter shows them and hands three ready
// sentences to the template.

#include <QDate>
#include <QDialog>
#include <QString>
#include <QTime>

class QCheckBox;
class QDateEdit;
class QTimeEdit;

namespace util {
class IniFile;
}

namespace reports::skript {

struct TSprechTag
{
    bool an = true;
    QDate datum;
    bool vormittag = true;
    QTime von1, bis1;
    bool nachmittag = true;
    QTime von2, bis2;
};

struct TZeugnisParameter
{
    QDate wiederBeginn;
    QTime uhrzeit;
    TSprechTag tag[2];
};

// Where the values live: the in-memory section "<year><section>" (empty: none, e.g. no report data
// module) and the registry key below the current user.
inline const QString ZeugnisParameterRegistryKey = QStringLiteral("Software\\Tessil3000\\RepOrting\\ZeugnisParameter");

// The in-memory section when it exists, else the registry; missing and unreadable values as the
// table of defaults gives.
TZeugnisParameter ZeugnisParameterLaden(util::IniFile *memini, const QString &abschnitt, const QDate &heute);
// Registry, then the in-memory section (when given).
void ZeugnisParameterSpeichern(const TZeugnisParameter &p, util::IniFile *memini, const QString &abschnitt);

// "07. Januar 2025"
QString ZeugnisDatumText(const QDate &datum);
// "Wiederbeginn des Unterrichts am 07. Januar 2025 um  08:00 Uhr."
QString WiederbeginnText(const TZeugnisParameter &p);
// "" when the day is off, else its date and the times that are on.
QString SprechTagText(const TSprechTag &t);

class TfrmRepZeugParams : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRepZeugParams(const TZeugnisParameter &werte, QWidget *parent = nullptr);

    TZeugnisParameter Werte() const;

    QDateEdit *dtpBeginn = nullptr;
    QTimeEdit *dtpUhrzeit = nullptr;
    struct Zeile
    {
        QCheckBox *cbTag = nullptr;
        QDateEdit *dtpDatum = nullptr;
        QCheckBox *cbVormittag = nullptr;
        QTimeEdit *von1 = nullptr, *bis1 = nullptr;
        QCheckBox *cbNachmittag = nullptr;
        QTimeEdit *von2 = nullptr, *bis2 = nullptr;
    };
    Zeile zeile[2];

private:
    void freigeben();
    bool m_laden = false;
};

} // namespace reports::skript
