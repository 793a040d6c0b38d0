#pragma once

// A small school on a real database of either kind with DM1, DM2, the student object graph
// and the questions answered through the modal answerer.

#include <QStringList>
#include <functional>
#include <map>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/memtable.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace schuelertest {

using namespace dm1test;

// Answers of the message box by the beginning of its text.
inline constexpr int Ja = ui::mrYes;
inline constexpr int Nein = ui::mrNo;
inline constexpr int Abbrechen = ui::mrAbort;
inline constexpr int Ignorieren = ui::mrExtFirst; // the first extra button

// The question for missing required entries, by its beginning.
inline const QString kAngabenFehlen = QStringLiteral("Die folgenden Angaben fehlen");

// The two answers to that question and the state each leaves the row in: "Ja" keeps it to be
// completed, "Nein" drops it.
struct AngabenFehlenFall
{
    const char *name;
    int antwort;
    db::DatasetState danach;
};
inline constexpr AngabenFehlenFall kAngabenFehlenFaelle[] = {
    {"completed later", Ja, db::DatasetState::Insert}, {"dropped", Nein, db::DatasetState::Browse}};

class SchuelerTest : public DM1Test
{
protected:
    void SetUp() override
    {
        DM1Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DM1 = dm.get();
        DM2 = new TDM2(&conn());
        createTessilSettings();
        createTransactionHandler()->setConnection(&conn());
        ui::installDialogHandlers();
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog);
            const QString text = box ? box->Msg() : r.text;
            gefragt << text;
            if (shared->conn.inTransaction())
                frageInTransaktion = true;
            for (const auto &[anfang, antwort] : antworten)
                if (text.startsWith(anfang))
                    return antwort;
            return ui::mrOk;
        });
        fill();
    }
    void TearDown() override
    {
        SchuelerObjekteFreigeben();
        ui::setModalAnswerer({});
        ui::removeDialogHandlers();
        destroyTessilSettings();
        destroyTransactionHandler();
        delete DM2;
        DM2 = nullptr;
        DM1 = nullptr;
        DM1Test::TearDown();
    }

    // One term, a place, phone and guardian kinds, a grade level, a class and students.
    void fill()
    {
        exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2026, 1)");
        exec("INSERT INTO K_Ort (ID, Bezeichnung, PLZ) VALUES (1, 'Münster', '48143'), (2, 'Telgte', "
             "'48291')");
        exec("INSERT INTO K_TelefonArt (ID, Bezeichnung) VALUES (1, 'Festnetznummer'), (2, 'Mobilnummer'), "
             "(3, 'Fax-Nummer')");
        exec("INSERT INTO K_ErzieherArt (ID, Bezeichnung) VALUES (1, 'Mutter'), (2, 'Vater'), "
             "(3, 'Schüler ist volljährig'), (4, 'Schülerin ist volljährig')");
        exec("INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe) VALUES (1, '05', "
             "'05', 'SI')");
        exec("INSERT INTO Klassen (ID, Klasse, Schuljahresabschnitts_ID) VALUES (1, '5a', 1), (2, '5b', 1)");
        exec("INSERT INTO Schueler (ID, Name, Vorname, Geschlecht, Status, Geloescht, Gesperrt, Volljaehrig, "
             "Schuljahresabschnitts_ID, Ort_ID, Strassenname, HausNr, Telefon, Geburtsdatum) VALUES "
             "(1, 'Muster', 'Anna', 4, 2, '-', '-', '-', 1, 1, 'Ringstraße', '3', '0251 123', '2014-05-17'), "
             "(2, 'Abel', 'Ben', 3, 2, '-', '-', '-', 1, NULL, NULL, NULL, NULL, '2013-11-02'), "
             "(3, 'Zander', 'Carl', 3, 6, '-', '-', '-', 1, NULL, NULL, NULL, NULL, '2012-01-09'), "
             "(4, 'Gesperrt', 'Gina', 4, 2, '-', '+', '-', 1, NULL, NULL, NULL, NULL, '2013-03-03'), "
             "(5, 'Weg', 'Willi', 3, 2, '+', '-', '-', 1, NULL, NULL, NULL, NULL, '2013-03-03')");
        // Anna and Carl in 5b, Ben in 5a; Ben also has a section of a class change (listed once);
        // Gina has none.
        exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
             "Hochrechnung, Klassen_ID, Jahrgang_ID) VALUES (10, 1, 1, 0, 0, 2, 1), (11, 2, 1, 0, NULL, 1, "
             "1), "
             "(12, 2, 1, 1, 0, 2, 1), (13, 3, 1, 0, 0, 2, 1)");
        for (TDMQuery *q : {dm->qryOrt, dm->qryTelefonArt})
            ASSERT_TRUE(q->open()) << q->objectName().toStdString() << q->lastError().toStdString();
        SchuelerObjekteErzeugen();
        ASSERT_NE(AktSchueler, nullptr);
        AktSchueler->Bearbeiter = QStringLiteral("Tester");
    }

    // The list opened and positioned on the student.
    void listeAuf(qint64 id)
    {
        ASSERT_GE(AktSchueler->Lese_Daten(), 0);
        ASSERT_TRUE(liste()->locate(QStringLiteral("ID"), id)) << id;
    }
    db::Query *liste() { return AktSchueler->Datenquelle(); }
    db::Field *F(const char *name) { return liste()->fieldByName(QString::fromLatin1(name)); }
    QVariant wert(const QString &sql, const QVariantList &params = {}) { return conn().scalar(sql, params); }
    int anzahl(const QString &sql, const QVariantList &params = {}) { return wert(sql, params).toInt(); }

    // The answer to the question for missing entries; the next messages are collected anew.
    void angabenFehlenAntworten(int antwort)
    {
        antworten = {{kAngabenFehlen, antwort}};
        gefragt.clear();
    }
    // That question came, and nothing else.
    void nurAngabenFehlenGefragt()
    {
        ASSERT_EQ(gefragt.size(), 1) << gefragt.join(u'|').toStdString();
        EXPECT_TRUE(gefragt[0].startsWith(kAngabenFehlen)) << gefragt[0].toStdString();
    }

    std::map<QString, int> antworten;
    QStringList gefragt;
    // A question came while a transaction of the save was open.
    bool frageInTransaktion = false;
};

// The server's FHR rule texts (keys "<kind>/<name>") and the FHR option of the regulation, as the
// FHR objects read them from a fresh server-data module.
inline void FHRRegelnLaden(const QString &pruefOrdnung, const std::map<QString, QString> &regeln)
{
    rest::FreeDM_REST();
    rest::CreateDM_REST();
    QList<QVariantList> zeilen;
    for (const auto &[schluessel, text] : regeln)
        zeilen << QVariantList{pruefOrdnung, schluessel.section('/', 0, 0), "FHR", schluessel.section('/', 1),
                               text};
    ASSERT_TRUE(rest::DM_REST->mtblAbiInfos->loadRows(zeilen));
    ASSERT_TRUE(rest::DM_REST->mtblPruefOrd_Optionen->loadRows(
        {{"GY", pruefOrdnung, "FHR", "", "", "", "FHR", "", "Fachhochschulreife", "-Q2-", "", "", 2, 0, 0}}));
}

} // namespace schuelertest
