// What the primary-school certificate dialog stores: closing it without a change leaves the
// school's settings on the server alone, any change of a setting or an assignment row is seen.

#include <gtest/gtest.h>

#include <functional>

#include "core/util/inifile.h"
#include "exports/certificates/gszeugnisdaten.h"
#include "mainwindow/gszeugnisse.h"

namespace {

const TGSZeugnisZuordnung kErstes{QStringLiteral("3a"), QStringLiteral("03"), QStringLiteral("C:\\V\\Z3.docx"),
                                  QStringLiteral("Z3.docx"), 1};
const TGSZeugnisZuordnung kZweites{QStringLiteral("3a"), QStringLiteral("03"), QStringLiteral("C:\\V\\Z3b.docx"),
                                   QStringLiteral("Z3b.docx"), 2};
const TGSZeugnisZuordnung kViertes{QStringLiteral("4a"), QStringLiteral("04"), QStringLiteral("C:\\V\\Z4.docx"),
                                   QStringLiteral("Z4.docx"), 0};

TGSZeugnisEinstellungen einstellungen()
{
    TGSZeugnisEinstellungen e;
    e.Schulleiter = QStringLiteral("Dr. Marta Beispiel, Schulleiterin");
    e.ElternsprechTag = QStringLiteral("am 12. Februar\r\n15 bis 18 Uhr");
    e.Verzeichnis = QStringLiteral("/tmp/Ausgabe");
    return e;
}

TEST(GSZeugnisStand, OnlyARealChangeOfSettingsOrRowsCounts)
{
    struct Fall
    {
        const char *name;
        std::function<void(TGSZeugnisEinstellungen &, QList<TGSZeugnisZuordnung> &)> aendern;
        bool geaendert;
    };
    const Fall faelle[] = {
        {"nichts", [](auto &, auto &) {}, false},
        {"Zeilen in anderer Reihenfolge (die andere Hälfte des Jahres am Ende)",
         [](auto &, auto &z) { z = {kViertes, kZweites, kErstes}; }, false},
        {"Schulleitung", [](auto &e, auto &) { e.Schulleiter += QStringLiteral(" "); }, true},
        {"Format", [](auto &e, auto &) { e.Format = 0; }, true},
        {"Jahrgang im Versetzungsvermerk", [](auto &e, auto &) { e.JahrgangInVersetzungstext = true; }, true},
        // the row of the second half-year has the same class and grade level as the first
        {"Vorlage des zweiten Halbjahres",
         [](auto &, auto &z) { z[1].ZeugnisDatei = QStringLiteral("C:\\V\\neu.docx"); }, true},
        {"Halbjahr", [](auto &, auto &z) { z[2].Halbjahr = 1; }, true},
        {"Zeile gelöscht", [](auto &, auto &z) { z.removeLast(); }, true},
        {"Zeile dazu", [](auto &, auto &z) { z << kViertes; }, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        util::IniFile ini;
        TGSZeugnisEinstellungen e = einstellungen();
        QList<TGSZeugnisZuordnung> zeilen{kErstes, kZweites, kViertes};
        gszeugnis::EinstellungenSchreiben(ini, e);
        gszeugnis::ZuordnungenSchreiben(ini, zeilen);
        const mainwindow::TGSZeugnisStand vorher = mainwindow::GSZeugnisStand(ini);
        f.aendern(e, zeilen);
        // as the dialog does on OK: every setting and the whole section written again
        gszeugnis::EinstellungenSchreiben(ini, e);
        gszeugnis::ZuordnungenSchreiben(ini, zeilen);
        EXPECT_EQ(mainwindow::GSZeugnisStand(ini) != vorher, f.geaendert);
    }
}

} // namespace
