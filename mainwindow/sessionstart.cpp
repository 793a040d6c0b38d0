/*
 * Runs the session start as a fixed list of named steps and holds the rules behind several of
 * them. Callers put functions into a TSitzungsStart by name; running it walks the list of names,
 * not the order of adding, and stops at the first step that fails or throws. Steps registered from
 * elsewhere wait in one shared table until a caller fetches them. The remaining functions check or
 * mend database rows, judge dates against the school year, and pass stored settings to core's
 * settings view, which later calls read back.
 */
#include "mainwindow/sessionstart.h"

#include <QDir>
#include <QHash>
#include <exception>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/school/eigeneschule.h"
#include "core/util/integerlist.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"

namespace mainwindow {

// The position in this list alone decides when a step runs, and the text is the key for adding it.
// TSitzungsStart::setzen accepts a name that is not listed here, but such a step is never reached;
// SitzungsSchrittRegistrieren refuses it. Renaming an entry therefore means renaming it at every
// place that adds the step.
QStringList SitzungsSchrittNamen()
{
    return {QStringLiteral("FensterVorbereiten"),
            QStringLiteral("FensterNeuZeichnen"),
            QStringLiteral("AnmeldenUndVerbinden"),
            QStringLiteral("VerbindungUebergeben"),
            QStringLiteral("SchuleVorhanden"),
            QStringLiteral("BenutzerHinweis"),
            QStringLiteral("JahrgaengeOhneGliederungPruefen"),
            QStringLiteral("CurrentUserSchreiben"),
            QStringLiteral("AktionenFreigeben"),
            QStringLiteral("LernAbschnittSQL"),
            QStringLiteral("SchulDatenLaden"),
            QStringLiteral("PrintButtonsZeigen"),
            QStringLiteral("LehrerKatalogAnlegen"),
            QStringLiteral("GSZeugnisOrdner"),
            QStringLiteral("SchulpflichtAktion"),
            QStringLiteral("FensterTitelSetzen"),
            QStringLiteral("KatalogeLesen"),
            QStringLiteral("KatalogObjekteAnlegen"),
            QStringLiteral("BenutzerKonfigurationLaden"),
            QStringLiteral("SchuelerObjekteErzeugen"),
            QStringLiteral("AnsprechpartnerOeffnen"),
            QStringLiteral("TaeglichePruefungen"),
            QStringLiteral("ReportModuleErzeugen"),
            QStringLiteral("BearbeiterSetzen"),
            QStringLiteral("HaltestellenPruefen"),
            QStringLiteral("IndividualdatenIIZeigen"),
            QStringLiteral("FuelleCombos"),
            QStringLiteral("GridUndFortschritt"),
            QStringLiteral("ErsteSeiteZeigen"),
            QStringLiteral("LookupDropDownAnzahlSetzen"),
            QStringLiteral("LoeschfristenPruefen"),
            QStringLiteral("SitzungAktivSetzen"),
            QStringLiteral("OnAfterShowSETTINGS")};
}

namespace {
// The table is built on the first call, so a registration made during the static initialisation of
// another source file finds it ready, whichever file is initialised first.
QHash<QString, TSitzungsSchritt> &registrierteSchritte()
{
    static QHash<QString, TSitzungsSchritt> schritte;
    return schritte;
}
} // namespace

// Looks behind the last "(" and first wants an exact code. Only a text without the closing bracket
// may match by its beginning, and then just one code may fit: " (JAN" gives "JANE", while " (JA"
// fits both "JAE" and "JANE" and gives an empty text.
QString ZeugnisartAusAnzeige(const QString &text)
{
    static const QStringList codes{QStringLiteral("HJ"),  QStringLiteral("JV"),   QStringLiteral("JNV"),
                                   QStringLiteral("JAE"), QStringLiteral("JANE"), QStringLiteral("JFW"),
                                   QStringLiteral("JÜ"),  QStringLiteral("JNP"),  QStringLiteral("AZO"),
                                   QStringLiteral("AZV"), QStringLiteral("AB"),   QStringLiteral("ÜZ"),
                                   QStringLiteral("ZD")};
    const QString t = text.trimmed();
    const int auf = t.lastIndexOf(QLatin1Char('('));
    if (auf < 0)
        return {};
    const bool ganz = t.endsWith(QLatin1Char(')'));
    // The length leaves out everything up to the bracket and, if present, the closing one:
    // "Halbjahreszeugnis (HJ)" has 22 characters with "(" at 18, so 22 - 18 - 1 - 1 = 2 are taken.
    const QString code = t.mid(auf + 1, t.size() - auf - 1 - (ganz ? 1 : 0)).trimmed();
    if (codes.contains(code))
        return code;
    // The column holds five characters: " (JNV" is what was left of " (JNV)".
    if (ganz || code.isEmpty())
        return {};
    QString gefunden;
    for (const QString &c : codes)
        if (c.startsWith(code)) {
            // A second fitting code makes the remainder ambiguous, and a guess would write a wrong
            // certificate kind into the row.
            if (!gefunden.isEmpty())
                return {};
            gefunden = c;
        }
    return gefunden;
}

// Works in two passes: it collects the rows whose text yields a code, then updates them by ID.
// Rows with a bracket but no recognisable code keep their text and are not counted. A mended row
// has no "(" any more, so another run does not select it again.
int ZeugnisartenBereinigen(db::Connection &connection, QString *fehler)
{
    db::ResultSet rs;
    if (!connection.select(QStringLiteral("select ID, Zeugnisart from SchuelerLernabschnittsdaten where "
                                          "Zeugnisart like ?"),
                           rs, {QStringLiteral("%(%")})) {
        if (fehler)
            *fehler = connection.lastErrorText();
        return -1;
    }
    QList<std::pair<QVariant, QString>> aenderungen;
    for (const QVariantList &zeile : std::as_const(rs.rows))
        if (const QString code = ZeugnisartAusAnzeige(zeile.value(1).toString()); !code.isEmpty())
            aenderungen.append({zeile.value(0), code});
    // Without changes no transaction is opened at all.
    if (aenderungen.isEmpty())
        return 0;
    db::Transaction t(connection);
    for (const auto &[id, code] : std::as_const(aenderungen))
        if (!connection.execute(
                QStringLiteral("update SchuelerLernabschnittsdaten set Zeugnisart=? where ID=?"),
                {code, id})) {
            // The message is fetched before the return, because leaving the function destroys the
            // transaction object that uses the same connection.
            if (fehler)
                *fehler = connection.lastErrorText();
            return -1;
        }
    if (!t.commit()) {
        if (fehler)
            *fehler = connection.lastErrorText();
        return -1;
    }
    return int(aenderungen.size());
}

bool SitzungsSchrittRegistrieren(const QString &name, TSitzungsSchritt step)
{
    if (!SitzungsSchrittNamen().contains(name))
        return false;
    // Registering a name twice keeps the later step, since insert replaces the entry.
    registrierteSchritte().insert(name, std::move(step));
    return true;
}

QHash<QString, TSitzungsSchritt> RegistrierteSitzungsSchritte()
{
    // The caller gets a copy; steps registered afterwards do not show up in it.
    return registrierteSchritte();
}

void TSitzungsStart::setzen(const QString &name, std::function<bool()> step)
{
    m_steps.insert(name, std::move(step));
}

// Results of an earlier run are cleared first while the steps stay, so the same object can run
// again. On success abbruchSchritt() and fehler() are both empty.
bool TSitzungsStart::ausfuehren()
{
    m_ausgefuehrt.clear();
    m_abbruch.clear();
    m_fehler.clear();
    for (const QString &name : SitzungsSchrittNamen()) {
        const auto it = m_steps.constFind(name);
        // An empty function counts as not added; calling it would throw std::bad_function_call.
        if (it == m_steps.constEnd() || !*it)
            continue;
        m_ausgefuehrt << name;
        bool ok = false;
        // No exception may reach the event loop: a raising step ends the start like a failing one.
        try {
            ok = (*it)();
        } catch (const db::DatasetError &e) {
            // The message is kept for the caller to show. An AbortException below leaves it empty,
            // so the run then ends just as if the step had answered false.
            m_fehler = e.message();
        } catch (const db::AbortException &) {
        } catch (const std::exception &e) {
            m_fehler = QString::fromLocal8Bit(e.what());
        }
        if (!ok) {
            m_abbruch = name;
            return false;
        }
    }
    return true;
}

// Index 4 and negative values become 0; other values pass unchanged, so 3 stays 3 and 5 stays 5.
int LernAbschnittsseite(int stored)
{
    return stored == 4 || stored < 0 ? 0 : stored;
}

bool SchulpflichtAktionSichtbar(const QDate &today, TSchulForm sf)
{
    if (sf == sfWB)
        return false;
    // Both bounds are built in the year of today, so the period returns each year; the two end
    // days belong to it.
    const QDate from(today.year(), 5, 15);
    const QDate to(today.year(), 7, 31);
    return today >= from && today <= to;
}

// Year and section are compared as a pair, the year first. A school standing at 2023, section 2,
// is warned when today falls in 2024, section 1, although its section number is higher. A school
// ahead of today's section gets no warning.
bool SchuljahrWarnungZeigen(bool warnen, int aktJahr, int aktAbschnitt, int abschnitteProJahr,
                            const QDate &today)
{
    if (!warnen)
        return false;
    int jahr = 0, abschnitt = 0;
    SchoolYearOfDate(today, abschnitteProJahr, jahr, abschnitt);
    return aktJahr < jahr || (aktJahr == jahr && aktAbschnitt < abschnitt);
}

// A failed query gives false as well, so the answer alone does not tell an empty table from a
// database error.
bool SchuleVorhanden(db::Connection &connection)
{
    db::ResultSet rs;
    return connection.select(QStringLiteral("select Schulnr from EigeneSchule"), rs) && !rs.rows.isEmpty();
}

// True means that such grade levels were found. A session step has to turn this answer round or
// ignore it, because false ends the run and would come back exactly when there is nothing to warn
// about. A failed query also answers false, without a message.
bool JahrgaengeOhneGliederungPruefen(db::Connection &connection)
{
    db::ResultSet rs;
    if (!connection.select(QStringLiteral("SELECT * FROM EigeneSchule_Jahrgaenge WHERE SGL IS NULL"), rs) ||
        rs.rows.isEmpty())
        return false;
    util::MessageDialog(
        QStringLiteral("Es wurden Jahrgänge ohne zugeordnete Schulgliederung gefunden.\n\rDies kann "
                       "zu Problemen im Programm führen. Sie sollten daher\n\rdie fehlenden "
                       "Schulgliederungen unbedingt nachtragen."),
        util::mtWarning, util::mbOK);
    return true;
}

// For "12,x,7" the list becomes 12, 7, the message names "x" and the answer is 1. An empty entry,
// as in "12,,7", is skipped and counted too. The list is cleared before reading, so a text without
// a single number leaves it empty.
int MarkierteSchuelerUebernehmen(const QString &stored, TIntegerList &list)
{
    if (stored.trimmed().isEmpty())
        return 0;
    list.Clear();
    QStringList skipped;
    for (const QString &item : stored.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        if (ok)
            list.Add(id);
        else
            skipped << QLatin1Char('"') + item.trimmed() + QLatin1Char('"');
    }
    if (!skipped.isEmpty())
        util::MessageDialog(
            QStringLiteral("Die gespeicherten markierten Schüler/-innen enthalten Einträge, die keine "
                           "Schüler-IDs sind; sie wurden übergangen: %1")
                .arg(skipped.join(QStringLiteral(", "))),
            util::mtWarning, util::mbOK);
    return int(skipped.size());
}

// True also covers the cases with nothing to do. One mkpath call makes both levels and succeeds
// when the folders already exist.
bool GSZeugnisOrdnerAnlegen(TSchulForm sf, const QString &privateDir)
{
    if ((sf != sfG && sf != sfS) || privateDir.isEmpty())
        return true;
    QDir dir(privateDir);
    return dir.mkpath(QStringLiteral("GS-Zeugnisse/Ausgabe"));
}

void SchulEinstellungenUebernehmen(const TSitzungsEinstellungen &settings)
{
    TSchoolSettings &view = SchoolSettings();
    view.IstZentral = settings.IstZentral;
    view.AnzeigeOptionen.KAoA = settings.KAoA;
    view.GeburtsortUebernehmen = settings.GeburtsortUebernehmen;
    view.AutoIndividual = settings.AutoIndividual;
    view.StaatAdjektiv = settings.StaatAdjektiv;
    view.Nachbarorte = settings.Nachbarorte;
    view.DropDownAnzahl = settings.DropDownAnzahl;
    // A stored colour is red + 256 * green + 65536 * blue; system colours (negative) keep the default.
    const qint32 colour = settings.StatistikFarbe;
    // For example 16744448 = 255 * 65536 + 128 * 256 gives red 0, green 128, blue 255.
    if (colour >= 0)
        view.StatistikFarbe = QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
    view.FSchuljahrWarnen = settings.SchuljahrWarnen;
    view.SchuelerSortierFelder = settings.SortierFelder;
    view.SchuelerSortierText = settings.SortierText;
    // The function made by EinstellungenAus holds a plain pointer to the settings store, so the
    // store has to live for as long as the view may call it.
    view.SchuelerSortierungSpeichern = settings.sortierungSpeichern;
}

int DropDownAnzahl()
{
    return SchoolSettings().DropDownAnzahl;
}

bool SchuljahrWarnenEingestellt()
{
    return SchoolSettings().FSchuljahrWarnen;
}

// Empty until both the own school and the data module exist. A missing or empty school name is
// replaced by the school number, and a student query that is not open counts as 0 students.
QString SchulStatusText()
{
    if (!EigeneSchuleObj || !DM1)
        return QString();
    QString name;
    if (db::Field *f = DM1->qryEigeneSchule->findField(QStringLiteral("Bezeichnung1")))
        name = f->asString();
    if (name.isEmpty())
        name = EigeneSchuleObj->SchulNr();
    const int count = DM1->qrySchueler->isActive() ? DM1->qrySchueler->recordCount() : 0;
    return QStringLiteral("%1 (%2) · %3 · %4 Schüler/-innen")
        .arg(name, EigeneSchuleObj->SchulNr(), EigeneSchuleObj->SchuljahrAbschnittText(0))
        .arg(count);
}

} // namespace mainwindow
