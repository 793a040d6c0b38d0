#pragma once

// The tab "Zeugnisdaten" of the text export: the certificate term, the subject choice and the
// subject and section details. It owns the certificate-column object that the export run asks for
// the header and the values.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "exchange/textexport/textexporteinstellungen.h"
#include "exchange/textexport/zeugnisexport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class TDualList;

namespace db {
class Connection;
}

class TZeugnisTab : public QWidget
{
public:
    struct Umgebung
    {
        // Comma-separated IDs of the students of the main list (the dialog builds them once per show).
        std::function<QString()> schuelerIds;
        // The dialog's general settings (separator, delimiter, date format, words).
        std::function<TTextExportEinstellungen()> einstellungen;
        QList<QPair<int, QString>> abschnitte; // ID and school-year text, newest first
        int aktAbschnitt = 0;
        QString aktAbschnittBez;
        QString schulform; // abbreviation of the own school's form ("BK", "SB", ...)
    };

    TZeugnisTab(db::Connection *con, Umgebung umgebung, QWidget *parent = nullptr);
    ~TZeugnisTab() override;

    TZeugnisExpOrt &Export();

    TZeugnisEinstellungen Einstellungen() const;
    // A template's certificate part: the subject list is refreshed for the term shown, then term,
    // flags, ticks and details are set.
    void EinstellungenSetzen(const TZeugnisEinstellungen &einstellungen);
    // "Zeugnisdaten exportieren" is ticked and something is chosen to write.
    bool ZeugnisModusAktiv() const;
    // Configures the certificate-column object before an export; false with a message shown.
    bool ZeugnisSpaltenEinstellen();
    // The tab is hidden: "Zeugnisdaten exportieren" goes off.
    void Ausschalten();
    void ZeugnisFaecherAktualisieren();

    // The handlers of the controls (public so that the dialog and tests can run them as a click).
    void chbxExpOrtZeugnisDatenClick();
    void edJahrCloseUp();
    void chbxZeugnisRelevantClick();
    void chlbxFaecherClickCheck(QListWidgetItem *item);
    void chbxNoteAlsKlartextClick();
    void chbxPunkteClick();
    // "Alle aktivieren" / "Alle deaktivieren"
    void AlleSetzen(bool aktiv);

    QLabel *lblAbschnitt = nullptr;
    QCheckBox *chbxExpOrtZeugnisDaten = nullptr;
    QComboBox *edJahr = nullptr;
    QCheckBox *chbxZeugnisRelevant = nullptr, *chbxNoteAlsKlartext = nullptr, *chbxPunkte = nullptr,
              *chbxTendenz = nullptr;
    QListWidget *chlbxFaecher = nullptr;
    TDualList *dlExpFaecher = nullptr, *dlExpAbschnitt = nullptr;

private:
    void ListeFuellen();
    void FaecherLeeren();
    void EigenschaftenSetzen();
    TTextExportEinstellungen AlleEinstellungen() const;

    struct Impl;
    std::unique_ptr<Impl> d;
};
