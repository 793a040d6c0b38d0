/*
 * Loads the school's data at sign-in and reports the outcome as a result record. First the
 * own-school, terms, branch and grade-level objects are built on the local database; then the
 * in-memory tables of DM_REST are filled from the server; last come a few local queries. The order
 * matters, because the school form, branches and school year read at the start are copied into the
 * REST handler and steer which catalogues are fetched. Steps break off by throwing, and
 * SchulDatenLaden() turns the exception into the error text.
 */
#include "core/datamodule/schuldatenladen.h"

#include <QCoreApplication>
#include <QStringList>
#include <exception>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/school/sjaverwalter.h"
#include "core/util/messagedialog.h"

namespace {

using rest::TDM_REST;
using rest::THolOptionen;
using rest::TTessilRESTHandler;

// A step that cannot go on; its text ends the load.
struct StepError
{
    QString message;
};

// Throws instead of returning a flag, so the steps in laden() read as a plain sequence. The text
// is the step's name plus the dataset's last error, for example "EigeneSchule: ..." followed by
// the database message.
void check(bool ok, const db::Dataset &dataset, const QString &what)
{
    if (!ok)
        throw StepError{QStringLiteral("%1: %2").arg(what, dataset.lastError())};
}

// Keeps the wait window on screen from its showing to the end of the server calls, also when a
// step fails on the way.
struct WaitWindow
{
    // True between show() and close(). It makes a second close() do nothing, which happens on the
    // normal path: laden() closes the window and the destructor follows.
    bool shown = false;
    void show()
    {
        util::ShowWaitWindow(QStringLiteral("Daten werden vom Ovrak-Server geladen...Bitte warten"), false);
        shown = true;
    }
    void close()
    {
        if (shown)
            util::CloseWaitWindow();
        shown = false;
    }
    ~WaitWindow() { close(); }
};

// Asks until the server answers or the user stops retrying: true when it is alive, false after
// Ignore or Cancel. Each pass is counted, so two retries followed by success leave
// verfuegbarkeitsPruefungen three higher.
bool serverVerfuegbar(TTessilRESTHandler &rest, TSchulDatenLadenErgebnis &result)
{
    for (;;) {
        // Cleared on each pass, so a retry starts IsAlive() with the flag in the same state as the
        // first try.
        rest.FIsAliveChecked = false;
        ++result.verfuegbarkeitsPruefungen;
        if (rest.IsAlive())
            return true;
        // Works on a copy, so the advice added below does not end up in the handler's own message
        // list.
        QStringList lines = rest.FFehlerMeldungen;
        lines << QString()
              << QStringLiteral("Bitte prüfen Sie den Status des Ovrak-Servers oder wenden Sie sich an Ihren "
                                "Administrator");
        util::ShowMessageList(lines, QStringLiteral("Fehlermeldungen vom Ovrak-Server"));
        const int answer =
            util::MessageDialog(QStringLiteral("Wie möchten Sie fortfahren?"), util::mtConfirmation,
                                util::mbCancel | util::mbRetry | util::mbIgnore);
        if (answer == util::mrRetry)
            continue;
        // Anything other than Retry and Ignore counts as Cancel, including an unexpected answer
        // code.
        if (answer != util::mrIgnore) {
            // The remaining steps still run; the program ends when control is back in the loop.
            result.programmBeenden = true;
            QCoreApplication::quit();
        }
        return false;
    }
}

// Fetches the catalogues by their server name into the tables of dm. The school form decides two
// things here: whether the kindergarten catalogue is loaded and which catalogue of organisation
// forms is taken.
void kataloge(TTessilRESTHandler &rest, TDM_REST &dm, TSchulForm sf)
{
    struct Katalog
    {
        const char *name;
        // A pointer to a member of TDM_REST, so the lists below can name a target table without
        // having the object at hand.
        db::MemTable *TDM_REST::*table;
        THolOptionen options;
    };
    auto load = [&](const Katalog &k) {
        // dm.*k.table picks the table pointer out of dm and the leading star dereferences it, so
        // the table object must already exist.
        rest.KatalogdatenHolen(QString::fromLatin1(k.name), *(dm.*k.table), k.options);
    };
    const THolOptionen eigene = rest::hoNurEigeneSchulform;

    for (const Katalog &k : {Katalog{"SchuelerStatus", &TDM_REST::mtblSchuelerStatus, {}},
                             Katalog{"Religion", &TDM_REST::mtblReligion, {}},
                             Katalog{"Uebergangsempfehlung", &TDM_REST::mtblASDUebergangsempfehlungJg5, {}}})
        load(k);
    // For other school forms this table is not touched here.
    if (sf == sfG || sf == sfV || sf == sfS || sf == sfFW)
        load({"Kindergartenbesuch", &TDM_REST::mtblASDDauerKindergartenbesuch, {}});
    for (const Katalog &k : {Katalog{"Jahrgaenge", &TDM_REST::mtblASDZulJahrgaenge, rest::hoSchulformen},
                             Katalog{"BilingualeSprache", &TDM_REST::mtblBilingual, eigene},
                             Katalog{"Sprachreferenzniveau", &TDM_REST::mtblReferenzniveaus, {}},
                             Katalog{"Schulform", &TDM_REST::mtblSchulformen, {}}})
        load(k);
    dm.ErsteSchulformSIFuellen();
    for (const Katalog &k : {
             Katalog{"Foerderschwerpunkt", &TDM_REST::mtblFSP, eigene},
             Katalog{"LehrerAbgangsgrund", &TDM_REST::mtblLehrerAbgangsgrund, {}},
             Katalog{"LehrerZugangsgrund", &TDM_REST::mtblLehrerZugangsgrund, {}},
             Katalog{"LehrerBeschaeftigungsart", &TDM_REST::mtblLehrerBeschaeftigungsart, {}},
             Katalog{"LehrerEinsatzstatus", &TDM_REST::mtblLehrerEinsatzstatus, {}},
             Katalog{"LehrerFachrichtung", &TDM_REST::mtblLehrerFachrichtung, {}},
             Katalog{"LehrerLehrbefaehigung", &TDM_REST::mtblLehrerLehrbefaehigung, {}},
             Katalog{"LehrerFachrichtungAnerkennung", &TDM_REST::mtblLehrerFachrAnerkennung, {}},
             Katalog{"LehrerLehramt", &TDM_REST::mtblLehrerLehramt, {}},
             Katalog{"LehrerLehramtAnerkennung", &TDM_REST::mtblLehrerLehramtAnerkennung, {}},
             Katalog{"LehrerLehrbefaehigungAnerkennung", &TDM_REST::mtblLehrerLehrbefAnerkennung, {}},
             Katalog{"LehrerRechtsverhaeltnis", &TDM_REST::mtblLehrerRechtsverhaeltnis, {}},
             Katalog{"LehrerAnrechnungsgrund", &TDM_REST::mtblLehrerAnrechnungsgrund, {}},
             Katalog{"LehrerMehrleistungsarten", &TDM_REST::mtblLehrerMehrleistungsart, {}},
             Katalog{"LehrerMinderleistungsarten", &TDM_REST::mtblLehrerMinderleistungsart, {}},
             Katalog{"LehrerLeitungsfunktion", &TDM_REST::mtblLeitungsfunktionen, {}},
             Katalog{"Klassenart", &TDM_REST::mtblKlassenart, eigene | rest::hoZulaessig},
             Katalog{"Note", &TDM_REST::mtblAlleNoten, rest::hoNoten},
         })
        load(k);
    dm.NotenFuellen();
    for (const Katalog &k : {Katalog{"Fach", &TDM_REST::mtblASDZulFaecher, {}},
                             Katalog{"Fachgruppe", &TDM_REST::mtblFachgruppen, {}},
                             Katalog{"Schulgliederung", &TDM_REST::mtblASDSchulgl, {}},
                             Katalog{"ZulaessigeKursart", &TDM_REST::mtblASDZulKursarten,
                                     eigene | rest::hoZulaessig | rest::hoKursart}})
        load(k);
    // One of three catalogues goes into the same table: sfWB has its own, sfBK and sfSB share one,
    // and every other form, such as sfG, gets the general one.
    const char *orgForm = sf == sfWB                 ? "WeiterbildungskollegOrganisationsformen"
                          : sf == sfBK || sf == sfSB ? "BerufskollegOrganisationsformen"
                                                     : "AllgemeinbildendOrganisationsformen";
    load({orgForm, &TDM_REST::mtblOrgForm, eigene});
}

// Fetches the lists that have their own call in the handler rather than a catalogue name. The
// connection may be null; then just the rewriting of the students' language codes is left out.
void listen(TTessilRESTHandler &rest, TDM_REST &dm, TEigeneSchule &schule, db::Connection *connection)
{
    const QString krz = schule.SchulformKrz();
    const TSchulForm sf = schule.SF();
    rest.SPNiveausHolen(*dm.mtblSPNiveaus);
    // The old codes are rewritten only against a list the server has just delivered.
    const bool sprachen = rest.ASDVerkehrssprachenHolen(*dm.mtblVerkehrssprachen);
    // An empty list is treated like a failed fetch, so the students' stored codes stay untouched.
    if (sprachen && connection && !dm.mtblVerkehrssprachen->isEmpty())
        dm.SchuelerVerkehrssprachePruefen(*connection);
    rest.ASDNationalitaetenHolen(*dm.mtblStaat);
    rest.ASDAllgMerkmaleHolen(*dm.mtblAllgMerkmale, krz);
    rest.ASDEinschulungsartenHolen(*dm.mtblEinschulungsart);
    rest.ASDHerkunftsSchulnummernHolen(*dm.mtblASDHerkunftsSchulnummern);
    rest.ASDRefPaedHolen(*dm.mtblASDRefPaed, krz);
    rest.LaenderHolen(*dm.mtblLaender);
    rest.VersetzungsvermerkeHolen(*dm.mtblVersVermerke, krz);
    rest.PruefungsordnungenHolen(*dm.mtblPruefOrdnungen, krz, schule.Schulformen());
    rest.PruefungOrd_OptionenHolen(*dm.mtblPruefOrd_Optionen, krz, schule.Schulformen());
    dm.Hole_PruefOrd_Optionen_Distinct();
    // Both kinds go into one table with the last argument empty; the ES table below gets the
    // school form's code in that place.
    rest.ASDAbgangsartenHolen(*dm.mtblASDAbgangsarten, QStringLiteral("A"), QString(), QString());
    rest.ASDAbgangsartenHolen(*dm.mtblASDAbgangsarten, QStringLiteral("B"), QString(), QString());

    // sfBK and sfSB also need the Fachklassen and ask for kind "B" alone in the ES table; the
    // other forms ask for "A" and "B".
    if (sf == sfBK || sf == sfSB) {
        rest.ASDFachklassenHolen(*dm.mtblASDFachklassen);
        rest.ASDAbgangsartenHolen(*dm.mtblASDAbgangsartenES, QStringLiteral("B"), QString(), krz);
    } else {
        rest.ASDAbgangsartenHolen(*dm.mtblASDAbgangsartenES, QStringLiteral("A"), QString(), krz);
        rest.ASDAbgangsartenHolen(*dm.mtblASDAbgangsartenES, QStringLiteral("B"), QString(), krz);
    }

    rest.ASDHerkunftsartenHolen(*dm.mtblASDHerkunftsarten);
    rest.ASDHerkunftsschulformenHolen(*dm.mtblASDHerkunftsschulformen);

    TSchoolSettings &settings = SchoolSettings();
    // Empty parts are dropped, so "Bonn;;Köln" gives two places.
    QStringList orte = settings.Nachbarorte.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString ort = schule.SchulOrt();
    // The school's own town must be in the list for the street fetch. With Aachen as the town,
    // "Bonn;Köln" becomes "Bonn;Köln;Aachen". The longer text is kept in the shared settings, so a
    // later load finds the town and does not append it again.
    if (!ort.isEmpty() && !orte.contains(ort)) {
        orte << ort;
        settings.Nachbarorte = orte.join(QLatin1Char(';'));
    }
    rest.StrassenHolen(*dm.mtblStrassen, orte);

    rest.KompetenzgruppenHolen(*dm.mtblKompetenzgruppen);
    rest.KompetenzenHolen(*dm.mtblKompetenzen);
}

// Runs the numbered steps in order and reports failure by throwing. The check count and the quit
// flag go straight into the caller's result, so they survive when a later step fails.
void laden(TSchulDatenLadenErgebnis &result)
{
    // All three global modules must exist before anything is touched; the code below uses them
    // without further null checks.
    if (!DM1 || !rest::RESTHandler || !rest::DM_REST)
        throw StepError{QStringLiteral("Die Datenmodule sind nicht angelegt.")};
    TTessilRESTHandler &rest = *rest::RESTHandler;
    TDM_REST &dm = *rest::DM_REST;
    db::Connection *connection = DM1->connection();
    const TSchoolSettings &settings = SchoolSettings();

    // 1. own school
    SchulObjekteFreigeben();
    DM1->qryEigeneSchule->setConnection(connection);
    // The global pointers are overwritten with new objects, which is why SchulObjekteFreigeben()
    // has to run first on a repeated load.
    EigeneSchuleObj = new TEigeneSchule(DM1->qryEigeneSchule);
    EigeneSchuleObj->Optionen.IstZentral = settings.IstZentral;
    EigeneSchuleObj->Optionen.KAoAAnzeigen = settings.AnzeigeOptionen.KAoA;
    TEigeneSchule &schule = *EigeneSchuleObj;

    // 2. terms manager on the school's current section
    TSJA_Verwalter *sja = createSJA_Verwalter();
    sja->setConnection(DM1->qryEigeneSchule->connection());
    // Needs the school object, since the current section is one of its values.
    sja->Aktuelle_ID = schule.AktAbschnittID();
    // This function does not open the query itself, so the check looks at whether it is active by
    // now.
    check(DM1->qryEigeneSchule->isActive(), *DM1->qryEigeneSchule, QStringLiteral("EigeneSchule"));

    // 3. branches
    DM1->qryEigeneSchule_SF->setConnection(connection);
    SchulgliederungObj = new TSchulgliederung(DM1->qryEigeneSchule_SF);
    SchulgliederungObj->Einrichten();
    check(SchulgliederungObj->Lese_Alle_Daten(), *DM1->qryEigeneSchule_SF,
          QStringLiteral("EigeneSchule_Schulformen"));

    // 4. grade levels (read later in the sign-in)
    DM1->qryEigeneSchule_Jahrgaenge->setConnection(connection);
    JahrgangObj = new TJahrgang(DM1->qryEigeneSchule_Jahrgaenge);
    JahrgangObj->Einrichten(schule.SF(), schule.AnzJGS_Jahr());

    // 5. server availability
    serverVerfuegbar(rest, result);

    // 6.-17. server data under the wait window
    WaitWindow wait;
    // Shown after the availability question is settled, so the wait window does not overlap those
    // dialogs.
    wait.show();
    rest.ResetFatalError();
    rest.FEigeneSchulform = schule.SchulformKrz();
    // Removes the single quotes: 'A01','B02' becomes A01,B02, which the split below turns into a
    // list of two.
    rest.FEigeneSchulgliederungen = schule.Schulgliederungen().remove(QLatin1Char('\''));
    rest.FAktSchuljahr = schule.AktSchuljahr();
    // The data module gets the same values as the handler. Both are set ahead of kataloge(), so
    // that no catalogue is fetched with values of an earlier load.
    dm.FEigeneSchulform = rest.FEigeneSchulform;
    dm.FEigeneGliederungen = rest.FEigeneSchulgliederungen.split(QLatin1Char(','), Qt::SkipEmptyParts);
    dm.FAktSchuljahr = rest.FAktSchuljahr;

    const TSchulForm sf = schule.SF();
    kataloge(rest, dm, sf);

    if (schule.KAoAZeigen()) {
        rest.KatalogdatenHolen(QStringLiteral("KAOAKategorie"), *dm.mtblKAoAKategorie, rest::hoJahrgaenge);
        rest.KatalogdatenHolen(QStringLiteral("KAOAMerkmal"), *dm.mtblKAoAMerkmal);
        rest.KatalogdatenHolen(QStringLiteral("KAOAZusatzmerkmal"), *dm.mtblKAoAZusatzmerkmal);
        rest.KatalogdatenHolen(QStringLiteral("KAOABerufsfeld"), *dm.mtblKAoABerufsfeld);
        rest.KatalogdatenHolen(QStringLiteral("KAOAEbene4"), *dm.mtblKAoAEbene4);
        // Runs after the five loads above and gets the branches as the school object delivers
        // them, not the copy without quotes.
        dm.KAoAAufraeumen(schule.SchulformKrz(), schule.Schulgliederungen());
    }
    dm.FremdsprachenfaecherErmitteln();

    listen(rest, dm, schule, connection);

    QString farben;
    // Needs mtblFachgruppen, which kataloge() has filled. When the setting cannot be loaded or is
    // empty, the colours stay as they are.
    if (rest.AppKonfigurationLaden(QStringLiteral("FaecherFarben"), farben) && !farben.isEmpty())
        FaecherFarbenAnwenden(farben);
    wait.close();

    // 18. features for students
    db::Query *merkmale = DM1->qryEigeneSchule_Merkmale;
    merkmale->close();
    merkmale->setConnection(connection);
    merkmale->setSql(QStringLiteral("select * from EigeneSchule_Merkmale order by Langtext"));
    check(merkmale->open(), *merkmale, QStringLiteral("EigeneSchule_Merkmale"));
    // The filter works on the opened result: the query has read all features, and just those
    // marked "+" for students are visible.
    merkmale->setFilter(QStringLiteral("Schueler='+'"));
    merkmale->setFiltered(true);

    // 19. admission kinds and sites
    if (!schule.SchulformKrz().isEmpty()) {
        // Without a school form code both queries are skipped and the load still succeeds. The
        // admission kinds are opened for these three forms alone, the sites for every form.
        if (sf == sfWB || sf == sfBK || sf == sfSB) {
            DM1->_qryEinschulungsArt->setConnection(connection);
            // A query that is already open counts as success and is not opened again.
            check(DM1->_qryEinschulungsArt->isActive() || DM1->_qryEinschulungsArt->open(),
                  *DM1->_qryEinschulungsArt, QStringLiteral("K_EinschulungsArt"));
        }
        DM1->qryTSO->setConnection(connection);
        check(DM1->qryTSO->isActive() || DM1->qryTSO->open(), *DM1->qryTSO,
              QStringLiteral("EigeneSchule_Teilstandorte"));
    }
}

} // namespace

// Takes text such as "D=255,M=128" and writes each number into fg_farbe of the row whose
// schluessel equals the key. Without the data module, an open table or both fields it returns
// quietly, so callers need not check first.
void FaecherFarbenAnwenden(const QString &value)
{
    if (!rest::DM_REST)
        return;
    db::MemTable *gruppen = rest::DM_REST->mtblFachgruppen;
    if (!gruppen->isActive())
        return;
    db::Field *schluessel = gruppen->findField(QStringLiteral("schluessel"));
    db::Field *farbe = gruppen->findField(QStringLiteral("fg_farbe"));
    if (!schluessel || !farbe)
        return;
    for (const QString &entry : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char('='));
        // The key is compared exactly as written, spaces included, while the number is trimmed.
        // value() yields an empty string for a missing part, so "D" without a sign is no error.
        const QString key = parts.value(0);
        bool numeric = false;
        int colour = parts.value(1).trimmed().toInt(&numeric);
        // An unreadable or missing number is stored as 0 instead of being skipped, so "D=abc"
        // still overwrites the old colour.
        if (!numeric)
            colour = 0;
        // Each entry searches from the first row, as entries may come in any order. The search
        // ends at the first match; a key listed twice keeps its last colour.
        for (gruppen->first(); !gruppen->eof(); gruppen->next()) {
            if (schluessel->asString() != key)
                continue;
            if (gruppen->edit()) {
                farbe->setValue(colour);
                // A refused post is cancelled, so the row does not stay in edit mode when the
                // cursor moves on.
                if (!gruppen->post())
                    gruppen->cancel();
            }
            break;
        }
    }
    // The searches moved the shared table's cursor, so it is put back on the first row.
    gruppen->first();
}

// Standard exceptions do not leave this function; they end up in fehler. Objects made before a
// failing step stay in their global pointers until the next load frees them.
TSchulDatenLadenErgebnis SchulDatenLaden()
{
    TSchulDatenLadenErgebnis result;
    try {
        laden(result);
        // Reached when laden() returns without throwing, so ok means that each checked step
        // succeeded, not that the server was available.
        result.ok = true;
    } catch (const StepError &e) {
        result.fehler = e.message;
    } catch (const db::DatasetError &e) {
        result.fehler = e.message();
    } catch (const std::exception &e) {
        result.fehler = QString::fromLocal8Bit(e.what());
    }
    return result;
}
