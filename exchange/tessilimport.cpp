/*
 * Reads the exchange files of a folder into the database line by line and collects messages, so
 * that one bad line does not stop the rest. Importieren walks the fixed order of Reihenfolge and
 * calls the importer registered for each chosen file that exists. ZeilenImportieren loads a file,
 * and ListeImportieren runs a callback per data line inside a transaction with savepoints. Such a
 * callback can read its fields with Feld, gather columns with WertHinzu and write them with
 * PufferEinfuegen or PufferAendern. A failed write marks the line through fehlerMelden, and the
 * frame then takes back the line's rows and its cache entries. Prepared statements and the student
 * list last for one kind's run, while FCache outlives it.
 */
#include "exchange/tessilimport.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include "core/db/drivers/typemap.h"
#include "core/db/sqlutils.h"
#include "core/school/notenschreiben.h"
#include "core/util/ansitextfile.h"
#include "core/util/fileutils.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "exchange/fachpruefer.h"
#include "exchange/importtext.h"
#include "exchange/tessilexport.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"
#include "signin/settings.h"

namespace {

// Three names because the kind's savepoint can be open while a group's or a line's is set. On
// MariaDB a new savepoint replaces an older one of the same name, so a shared name would destroy
// the outer one.
const QString kArtSavepoint = QStringLiteral("tessil_import_art");
const QString kZeileSavepoint = QStringLiteral("tessil_import_zeile");
const QString kGruppeSavepoint = QStringLiteral("tessil_import_gruppe");
constexpr int kZeilenJeGruppe = 64;

// The table is created on first use, so an importer can be registered from another file's static
// initialiser whatever the order of initialisation.
QMap<QString, TTessilImport::TDateiImport> &registrierteImporte()
{
    static QMap<QString, TTessilImport::TDateiImport> m;
    return m;
}

QString zeileText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Values of credentials are never listed.
bool istGeheim(const QString &spalte)
{
    // The words count wherever they occur in the column name, in upper or lower case, but "pin"
    // must end it: "WebPIN" matches, "Pinnwand" does not.
    static const QRegularExpression re(QStringLiteral("kennwort|passwort|password|pin$|credential"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(spalte).hasMatch();
}

// The text of a file: UTF-8 when it reads as such, else the byte-order mark or Windows-1252.
bool textLesen(const QString &fn, QString &text)
{
    QFile f(fn);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray b = f.readAll();
    if (IsUtf8File(fn)) {
        QByteArray u = b;
        if (u.startsWith("\xEF\xBB\xBF"))
            u.remove(0, 3);
        text = QString::fromUtf8(u);
    } else {
        text = util::AnsiTextFile::decode(b);
    }
    return true;
}

// Runs one part of the work under a savepoint of the open transaction.
struct Sicherungspunkt
{
    enum class Setzen { Sofort, VorDemErstenSchreiben };
    db::Connection &con;
    QString name;
    bool aktiv = false;
    bool wartet = false; // set by the connection before the part's first write
    Sicherungspunkt(db::Connection &c, const QString &n, Setzen wann = Setzen::Sofort) : con(c), name(n)
    {
        // A part that only reads leaves nothing to take back: it needs no savepoint (a line
        // dropped after its lookups then costs no statement at all).
        if (wann == Setzen::VorDemErstenSchreiben)
            wartet = con.setBeforeWrite([this] {
                wartet = false;
                return aktiv = con.execute(QStringLiteral("SAVEPOINT ") + name);
            });
        // Reached with wartet false in two cases: the savepoint was wanted at once, or the
        // connection did not accept the hook. Either way it is set now, so the part does not run
        // without one unnoticed.
        if (!wartet)
            aktiv = con.execute(QStringLiteral("SAVEPOINT ") + name);
    }
    // The waiting hook holds the address of this object and the destructor rolls back, so a copy
    // would leave the hook pointing at the other object and could take the work back a second
    // time.
    Sicherungspunkt(const Sicherungspunkt &) = delete;
    Sicherungspunkt &operator=(const Sicherungspunkt &) = delete;
    // The part is over: a savepoint still waiting is not wanted any more.
    void nichtMehrWarten()
    {
        if (wartet)
            con.setBeforeWrite({});
        wartet = false;
    }
    // Keeps the work of the part. If the savepoint was never set because nothing was written, no
    // statement is sent.
    void freigeben()
    {
        nichtMehrWarten();
        if (aktiv)
            con.execute(QStringLiteral("RELEASE SAVEPOINT ") + name);
        aktiv = false;
    }
    // On MariaDB the next savepoint of the same name replaces this one, which saves a round trip
    // per line; SQLite would stack them (and slow down), so there it is released.
    void stehenLassen()
    {
        nichtMehrWarten();
        // Clearing aktiv without a statement is what keeps the destructor from rolling the
        // finished line back.
        if (con.kind() == db::DriverKind::MariaDB)
            aktiv = false;
        else
            freigeben();
    }
    // ROLLBACK TO leaves the savepoint open. On SQLite it is released as well: an open one would
    // hold every later line's savepoint inside it, and its journal would grow line by line for
    // the rest of the kind. On MariaDB the next savepoint of the same name replaces it.
    void zuruecknehmen()
    {
        nichtMehrWarten();
        if (aktiv && con.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name) &&
            con.kind() != db::DriverKind::MariaDB)
            con.execute(QStringLiteral("RELEASE SAVEPOINT ") + name);
        aktiv = false;
    }
    // A part that ends without freigeben or stehenLassen is taken back, for example when an
    // exception or an early return leaves the block. After either of those calls aktiv is false
    // and nothing happens here.
    ~Sicherungspunkt() { zuruecknehmen(); }
};

} // namespace

// --- order

const QList<TTessilImport::TPlatz> &TTessilImport::Reihenfolge()
{
    // The order matters: a student has to be in the database before files that refer to the
    // student can find the ID, so the basic data stand ahead of the other student files. Captions
    // are compared with DateiListe as they are written, and one may have several places: "Schüler:
    // Zeugnisbemerkungen" occurs twice, and choosing it runs both.
    static const QList<TPlatz> platz = {
        {QStringLiteral("Adressen"), {QStringLiteral("Adressen.dat")}},
        {QStringLiteral("Ansprechpartner"), {QStringLiteral("Ansprechpartner.dat")}},
        {QStringLiteral("Schule: Besondere Merkmale"), {QStringLiteral("SchuleMerkmale.dat")}},
        {QStringLiteral("Fächer"), {QStringLiteral("Faecher.dat")}},
        {QStringLiteral("Jahrgänge"), {QStringLiteral("Jahrgaenge.dat")}},
        {QStringLiteral("Lehrkräfte"),
         {QStringLiteral("Lehrkraefte.dat"), QStringLiteral("LehrkraefteSonderzeiten.dat"),
          QStringLiteral("LehrkraefteLehraemter.dat"), QStringLiteral("LehrkraefteFachrichtungen.dat"),
          QStringLiteral("LehrkraefteLehrbefaehigungen.dat")}},
        {QStringLiteral("Lehrkräfte: Daten zu Lernplattformen"), {QStringLiteral("LehrkraefteLernplattformen.dat")}},
        {QStringLiteral("Klassen"), {QStringLiteral("Klassen.dat")}},
        {QStringLiteral("Kurse"), {QStringLiteral("Kurse.dat")}},
        {QStringLiteral("Jahrgänge zu Kursen"), {QStringLiteral("KurseJahrgaenge.dat")}},
        {QStringLiteral("Zusätzliche Lehrkräfte zu Kursen"), {QStringLiteral("KurseLehrkraefte.dat")}},
        {QStringLiteral("Schüler: Basisdaten"), {QStringLiteral("SchuelerBasisdaten.dat")}},
        {QStringLiteral("Schüler: Zusatzdaten"), {QStringLiteral("SchuelerZusatzdaten.dat")}},
        {QStringLiteral("Schüler: Lernabschnittsdaten"), {QStringLiteral("SchuelerLernabschnittsdaten.dat")}},
        {QStringLiteral("Schüler: Leistungsdaten"), {QStringLiteral("SchuelerLeistungsdaten.dat")}},
        {QStringLiteral("Schüler: Sprachenfolgen"), {QStringLiteral("SchuelerSprachenfolgen.dat")}},
        {QStringLiteral("Schüler: Teilleistungen"), {QStringLiteral("SchuelerTeilleistungen.dat")}},
        {QStringLiteral("Schüler: Erzieher"), {QStringLiteral("SchuelerErzieher.dat")}},
        {QStringLiteral("Schüler: Telefon-Nummern"), {QStringLiteral("SchuelerTelefonnummern.dat")}},
        {QStringLiteral("Schüler: Vermerke"), {QStringLiteral("SchuelerVermerke.dat")}},
        {QStringLiteral("Schüler: Zeugnisbemerkungen"), {QStringLiteral("SchuelerZeugnisBem.dat")}},
        {QStringLiteral("Schüler: Besondere Merkmale"), {QStringLiteral("SchuelerMerkmale.dat")}},
        {QStringLiteral("Schüler: Fehlzeiten"), {QStringLiteral("SchuelerFehlstunden.dat")}},
        {QStringLiteral("Schüler: Bisherige Schulen"), {QStringLiteral("SchuelerBisherigeSchulen.dat")}},
        {QStringLiteral("Schüler: Weitere Adressen"), {QStringLiteral("SchuelerAdressen.dat")}},
        {QStringLiteral("Schüler: Zeugnisbemerkungen"), {QStringLiteral("SchuelerZeugnisBemerkungen.dat")}},
        {QStringLiteral("Schüler: Arbeits- und Sozialverhalten"), {QStringLiteral("SchuelerASV.dat")}},
        {QStringLiteral("Schüler: Fachbezogene Bemerkungen"), {QStringLiteral("SchuelerFachBemerkungen.dat")}},
        {QStringLiteral("Schüler: Lernentwickung, Leistungsstand"), {QStringLiteral("SchuelerLELS.dat")}},
        {QStringLiteral("Schüler: Außerunterrichtliches Engagement"), {QStringLiteral("SchuelerAUE.dat")}},
        {QStringLiteral("Schüler: Daten zu Lernplattformen"), {QStringLiteral("SchuelerLernplattformen.dat")}},
        {QStringLiteral("Schüler: Abiturdaten"),
         {QStringLiteral("SchuelerAbitur.dat"), QStringLiteral("SchuelerAbiFaecher.dat")}},
        {QStringLiteral("Schüler: Grundschuldaten"), {QStringLiteral("SchuelerGSDaten.dat")}},
        {QStringLiteral("Schüler: DSGVO-Einwilligungen"), {QStringLiteral("SchuelerDatenschutz.dat")}},
        {QStringLiteral("Personengruppen"),
         {QStringLiteral("Personengruppen.dat"), QStringLiteral("Personengruppen_Personen.dat")}},
    };
    return platz;
}

namespace {

// The kinds built so far register here; a later kind adds its line.
void standardImporteRegistrieren()
{
    // Makes the registration happen once. A second pass would insert the standard importers again,
    // over one that was put in their place since.
    static bool fertig = false;
    if (fertig)
        return;
    fertig = true;
    auto &m = registrierteImporte();
    m.insert(QStringLiteral("SchuelerBasisdaten.dat"), &TTessilImport::ImportiereSchuelerBasisdaten);
    m.insert(QStringLiteral("SchuelerZusatzdaten.dat"), &TTessilImport::ImportiereSchuelerZusatzdaten);
}

} // namespace

void TTessilImport::DateiImportRegistrieren(const QString &dateiname, TDateiImport operation)
{
    // The standard importers go in first, so the insert below replaces the standard one of the
    // same file name. In the opposite order the later standard registration would overwrite the
    // caller's.
    standardImporteRegistrieren();
    registrierteImporte().insert(dateiname, std::move(operation));
}

// Gives an empty function for a file name without an importer, so the result has to be tested
// before it is called.
TTessilImport::TDateiImport TTessilImport::DateiImport(const QString &dateiname)
{
    standardImporteRegistrieren();
    return registrierteImporte().value(dateiname);
}

bool TTessilImport::DateiImportRegistriert(const QString &dateiname)
{
    standardImporteRegistrieren();
    return registrierteImporte().contains(dateiname);
}

// --- life

TTessilImport::TTessilImport(db::Connection *con, const QString &db_fmt) : DBFormat(db_fmt), FCon(con)
{
    standardImporteRegistrieren();
    FTrans.setConnection(FCon);
    FSchluessel.setConnection(FCon);
    // The transaction handler and the testers below are shared beyond this object. Creating an
    // importer turns them to its connection, also for other code that uses them.
    if (TransactionHandler)
        TransactionHandler->setConnection(FCon);
    FachPruefer()->Connection(FCon);
    FachPruefer()->DoppelEintragVermeiden = TessilSettings && TessilSettings->FDoppelteFaecherVermeiden;
    if (FCon && !JahrgangTester())
        JahrgangTesterErzeugen(FCon, Schulform);
    if (KursPruefer())
        KursPruefer()->Reset();
    // The terms are read once, here. AbschnittIDHolen searches this list, so a term added to the
    // database later is unknown to this importer and gives -1.
    if (FCon) {
        db::ResultSet rs;
        if (FCon->select(QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr, "
                                        "Abschnitt"),
                         rs))
            for (const auto &r : rs.rows)
                FAbschnitte.append({r.value(0).toInt(), r.value(1).toInt(), r.value(2).toInt()});
    }
    ZuordnungenLesen(util::GetGroupDir());
}

TTessilImport::~TTessilImport()
{
    FSchluessel.Close();
}

// --- mapping lists

bool TTessilImport::Zuordnung::nachschlagen(QString &wert) const
{
    // The first matching pair wins, in upper or lower case: with "ev=E" before "EV=F", the value
    // "Ev" becomes "E". Without a match wert keeps its content and the result is false.
    for (const auto &p : paare)
        if (p.first.compare(wert, Qt::CaseInsensitive) == 0) {
            wert = p.second;
            return true;
        }
    return false;
}

void TTessilImport::zuordnungDateiLesen(const QString &fn, Zuordnung &z)
{
    // Emptied before the file is looked for, so a missing or unreadable file leads to an empty
    // list and not to the pairs of the folder read before.
    z.paare.clear();
    QString text;
    if (!QFileInfo::exists(fn) || !textLesen(fn, text))
        return;
    for (const QString &zeile : util::AnsiTextFile::splitLines(text)) {
        // Split at the first "=": "a=b=c" gives the pair "a" and "b=c". Nothing is trimmed, so
        // blanks around the sign belong to the key or the value, and lines without the sign are
        // passed over.
        const int i = zeile.indexOf(QLatin1Char('='));
        if (i < 0)
            continue;
        z.paare.append({zeile.left(i), zeile.mid(i + 1)});
    }
}

void TTessilImport::ZuordnungenLesen(const QString &ordner)
{
    const QDir d(ordner);
    zuordnungDateiLesen(d.filePath(QStringLiteral("K_Religion_Zuordnung.txt")), FReligion);
    zuordnungDateiLesen(d.filePath(QStringLiteral("K_Erzieherart_Zuordnung.txt")), FErzieherart);
}

// --- driver

void TTessilImport::Importieren(const QString &dir)
{
    // List, set and counter have to be reset together. If the counter kept its old value,
    // MeldungHinzu would skip the first new messages when filling the set and let duplicates
    // through.
    FMeldungen.clear();
    FMeldungenMenge.clear();
    FMeldungenGesehen = 0;
    FBasisdaten = false;
    const QDir ordner(dir);
    for (int platz = 0; platz < Reihenfolge().size(); ++platz) {
        const TPlatz &p = Reihenfolge().at(platz);
        if (!DateiListe.contains(p.caption))
            continue;
        // Depends on the choice and not on whether the file exists, and stays set for the files
        // that follow in this run. SchuelerIDErmitteln then no longer accepts a student whose
        // class differs.
        if (p.dateien.first() == u"SchuelerBasisdaten.dat")
            FBasisdaten = true;
        for (const QString &datei : p.dateien) {
            const auto op = registrierteImporte().value(datei);
            const QString fn = ordner.filePath(datei);
            // A chosen file that is absent or has no importer is passed over without a message; a
            // kind of several files may so bring just some of them.
            if (!op || !QFileInfo::exists(fn))
                continue;
            FCaption = p.caption;
            if (Rueckmeldung)
                Rueckmeldung->Anzeige(p.caption);
            op(*this, fn);
        }
    }
    if (Rueckmeldung)
        Rueckmeldung->Anzeige(QString());
}

// Gives the oldest modification time among the chosen files, but not later than midnight today.
// Files of 3 May and 5 May give 3 May; if the sole file was changed today at 9:00, or none exists,
// the result is today at 0:00.
QDateTime TTessilImport::MinimumDateiDatum(const QString &dir) const
{
    // The order's files, but the person groups and two teacher files do not count, and three
    // captions that import nothing do.
    static const QList<TPlatz> tabelle = [] {
        QList<TPlatz> t;
        for (const TPlatz &p : Reihenfolge()) {
            if (p.caption == u"Personengruppen")
                continue;
            t << p;
            // Keeps the main teacher file, the special hours and the teaching posts, which are the
            // first three entries. Reordering that place in Reihenfolge would change which files
            // count here.
            if (p.caption == u"Lehrkräfte")
                t.last().dateien = p.dateien.mid(0, 3);
        }
        t << TPlatz{QStringLiteral("Schüler: Schulträger-Merkmale"), {QStringLiteral("Schueler_ST_Merkmale.dat")}}
          << TPlatz{QStringLiteral("Schüler: Bemerkung Übergangsempfehlung"), {QStringLiteral("SchuelerESF.dat")}}
          << TPlatz{QStringLiteral("Schüler: Ankreuzkompetenzen"), {QStringLiteral("SchuelerAnkreuzkompetenzen.dat")}};
        return t;
    }();
    QDateTime ergebnis(QDate::currentDate(), QTime(0, 0));
    const QDir ordner(dir);
    for (const TPlatz &p : tabelle) {
        if (!DateiListe.contains(p.caption))
            continue;
        for (const QString &datei : p.dateien) {
            const QFileInfo fi(ordner.filePath(datei));
            if (!fi.exists())
                continue;
            const QDateTime t = fi.lastModified();
            if (t.isValid() && t < ergebnis)
                ergebnis = t;
        }
    }
    return ergebnis;
}

void TTessilImport::MeldungenZeigen() const
{
    if (!FMeldungen.isEmpty())
        util::ShowMessageList(FMeldungen, QStringLiteral("Fehler beim Datenimport"));
}

// --- frame of one kind

bool TTessilImport::DateiLaden(const QString &fn)
{
    FImportListe.clear();
    QString text;
    if (textLesen(fn, text))
        FImportListe = util::AnsiTextFile::splitLines(text);
    // The first line is the heading, so data need at least two lines. A file that could not be
    // read leaves the list empty and ends in the same message.
    if (FImportListe.size() < 2) {
        FMeldungen << QStringLiteral("Datei \"%1\" enthält keine Daten").arg(fn);
        return false;
    }
    return true;
}

QStringList TTessilImport::ZeileTrennen(const QString &zeile, int &anzahl, bool trimmen)
{
    return importtext::ZeileTrennen(zeile, anzahl, trimmen);
}

// Fields are counted from 1, as in the file description. With three fields Feld(3) is the last
// one, and Feld(0) or Feld(4) gives an empty text and not an error.
QString TTessilImport::Feld(int k) const
{
    return k >= 1 && k <= FFelder.size() ? FFelder.at(k - 1) : QString();
}

bool TTessilImport::FeldAnzahlPruefen(const QList<int> &erlaubt)
{
    if (erlaubt.contains(FFeldAnzahl))
        return true;
    // The names are empty until PersonSetzen has been called for the line, so this message is
    // written in the form without a person. The flag is put back for later messages of the line.
    const bool personen = FPersonen;
    FPersonen = false;
    ZeilenMeldung(QStringLiteral("Falsche Anzahl von Trennzeichen (%1) in Zeile %2").arg(FFeldAnzahl).arg(FZeile));
    FPersonen = personen;
    return false;
}

void TTessilImport::PersonSetzen(const QString &nachname, const QString &vorname)
{
    FNachname = nachname;
    FVorname = vorname;
}

void TTessilImport::rueckmeldungFortschritt(int position, int maximum)
{
    if (Rueckmeldung)
        Rueckmeldung->Fortschritt(position, maximum);
}

// Gives false for a missing file, silently, and for a file without data lines, which DateiLaden
// reports. The other parameters go on to ListeImportieren unchanged.
bool TTessilImport::ZeilenImportieren(const QString &datei, const std::function<bool()> &zeile, bool personen,
                                      bool trimmen, const TZustandSichern &sichern)
{
    if (!QFileInfo::exists(datei))
        return false;
    if (!DateiLaden(datei))
        return false;
    return ListeImportieren(zeile, personen, trimmen, sichern);
}

// Works on the lines already in FImportListe. The callback returns false to drop its line, and a
// failed write drops it even if the callback returns true. sichern is optional: called at the
// start of a group, it returns a function that puts the kind's own state back, and with it the
// lines run in groups. Dropped lines do not change the result; they show in the messages alone.
bool TTessilImport::ListeImportieren(const std::function<bool()> &zeile, bool personen, bool trimmen,
                                     const TZustandSichern &sichern)
{
    if (!FCon)
        return false;
    if (Rueckmeldung)
        Rueckmeldung->Anzeige(FCaption);
    // The same statements run for every line: prepared once per kind.
    db::StatementCache statements(*FCon);
    // One transaction for the kind; inside a caller's transaction the caller's.
    const bool eigeneTransaktion = !FCon->inTransaction();
    if (eigeneTransaktion && !FCon->begin()) {
        MeldungHinzu(QStringLiteral("%1 : %2").arg(FCaption, FCon->lastErrorText()));
        return false;
    }
    // Turns on the kept statements, the insert forms and the student list for this run.
    // abschliessen turns them off and empties them, so outside a run the buffer writes go through
    // FTrans.
    FAnweisungenHalten = true;
    FHeute = QDate::currentDate();
    // On MariaDB the kind's savepoint gathers the line savepoints left standing and releases them
    // at the end. SQLite releases every line's savepoint itself; a savepoint around the kind
    // (only ever released) would make it journal each changed page once more per line.
    std::unique_ptr<Sicherungspunkt> art;
    if (!eigeneTransaktion && FCon->kind() == db::DriverKind::MariaDB)
        art = std::make_unique<Sicherungspunkt>(*FCon, kArtSavepoint);
    // Also runs when a line throws. Statements and forms are dropped before the savepoint is
    // released and the transaction ends, and the changed FAnweisungenStand invalidates statement
    // pointers still held elsewhere. A commit that fails is reported and rolled back.
    auto abschliessen = [&] {
        FAnweisungenHalten = false;
        FHeute = QDate();
        FAnweisungen.clear();
        ++FAnweisungenStand;
        FEinfuegen.clear();
        FSchuelerSchluessel.clear();
        FSchuelerSchluesselGelesen = false;
        FFehlendeTeilleistungsarten.clear();
        FInZeile = false;
        FCacheZeile.clear();
        if (art)
            art->freigeben();
        if (eigeneTransaktion && !FCon->commit()) {
            MeldungHinzu(QStringLiteral("%1 : %2").arg(FCaption, FCon->lastErrorText()));
            FCon->rollback();
        }
        rueckmeldungFortschritt(0, 0);
    };
    // What a dropped line put into the cache names rows that are gone now.
    auto cacheZuruecknehmen = [this] {
        // Goes backwards because a line may write the same key twice. If it was absent, then set
        // to 5, then to 7, the reverse walk first restores 5 and then removes the key; forwards it
        // would end with 5 in the cache.
        for (auto it = FCacheZeile.crbegin(); it != FCacheZeile.crend(); ++it)
            if (it->vorhanden)
                FCache.insert(it->schluessel, it->alt);
            else
                FCache.remove(it->schluessel);
        FCacheZeile.clear();
    };
    const int maximum = int(FImportListe.size()) - 1;
    rueckmeldungFortschritt(0, maximum);
    auto zeileBeginnen = [&](int i) {
        FZeile = i + 1;
        importtext::ZeileTrennen(FImportListe.at(i), FFelder, trimmen);
        FFeldAnzahl = int(FFelder.size());
        FPersonen = personen;
        FNachname.clear();
        FVorname.clear();
        FInZeile = true;
        FZeileFehlgeschlagen = false;
        FCacheZeile.clear();
    };
    auto zeileBeenden = [&](int i) {
        FInZeile = false;
        FCacheZeile.clear();
        rueckmeldungFortschritt(i, maximum);
        if (Rueckmeldung)
            Rueckmeldung->Verarbeiten();
    };
    // One line under its own savepoint: a line that fails leaves nothing behind.
    auto einzeln = [&](int i) {
        zeileBeginnen(i);
        Sicherungspunkt sp(*FCon, kZeileSavepoint, Sicherungspunkt::Setzen::VorDemErstenSchreiben);
        bool ok = false;
        try {
            ok = zeile();
        } catch (...) {
            // Rolled back by hand because the destructor would come too late, after abschliessen
            // has already committed. The lines before this one are kept, and the exception then
            // goes on to the caller.
            sp.zuruecknehmen();
            cacheZuruecknehmen();
            abschliessen();
            throw;
        }
        if (ok && !FZeileFehlgeschlagen) {
            sp.stehenLassen();
        } else {
            sp.zuruecknehmen();
            cacheZuruecknehmen();
            // This notice is for lines dropped by a failed write. A callback that returns false
            // for its own reasons gets no additional message.
            if (FZeileFehlgeschlagen)
                ZeilenMeldung(QStringLiteral("Zeile %1 wurde nicht übernommen").arg(FZeile));
        }
        zeileBeenden(i);
    };
    // Lines of a kind that can put its state back run in groups under one savepoint: a savepoint
    // per line costs a statement each (a round trip on MariaDB, a copy of every page the line
    // changes on SQLite). A group with a failing line is taken back whole, the importer's state and
    // the kind's put back to the group's start, and its lines run again one by one up to the failing
    // one, which so gives its own message as before.
    auto gruppe = [&](int von) -> int {
        // Ends at the end of the list or after 64 lines. With 150 data lines the groups cover the
        // indexes 1 to 64, 65 to 128 and 129 to 150.
        const int bis = std::min(int(FImportListe.size()), von + kZeilenJeGruppe);
        const std::function<void()> zuruecksetzen = sichern();
        const qsizetype meldungen = FMeldungen.size();
        // Copied before the first line so that a repeated group starts from the same state. If the
        // last key was 120 and the lines used 121 to 125, the repetition counts from 120 again and
        // leaves no gap.
        const QHash<QString, int> naechsteIDs = FNaechsteIDs;
        const bool stammdaten = FStammdatenGeaendert, kurseImportiert = FKurseImportiert;
        QList<CacheAenderung> cacheGruppe;
        Sicherungspunkt sp(*FCon, kGruppeSavepoint);
        // Without a savepoint the group could not be taken back. Returning von tells the loop
        // below that nothing was done, and it runs the line singly.
        if (!sp.aktiv)
            return von;
        for (int i = von; i < bis; ++i) {
            zeileBeginnen(i);
            // A line dropped before its first write leaves nothing to take back: the group goes
            // on after it as the line on its own would (kinds whose lines often fail on a lookup).
            bool geschrieben = true;
            // The flag starts as true, so a connection that does not accept the hook counts as
            // having written and a failure takes the whole group back. With the hook it is false
            // until the first write of this line.
            if (FCon->setBeforeWrite([&geschrieben] { return geschrieben = true; }))
                geschrieben = false;
            bool ok = false, geworfen = false;
            try {
                ok = zeile() && !FZeileFehlgeschlagen;
            } catch (...) {
                ok = false;
                geworfen = true;
            }
            // Has to be removed in each pass, as the hook refers to a local variable that ends
            // with it.
            FCon->setBeforeWrite({});
            // The group's savepoint stays open here and the earlier lines keep their rows. A line
            // that threw is not handled this way: it goes through the repetition, where einzeln
            // passes the exception on.
            if (!ok && !geschrieben && !geworfen) {
                cacheZuruecknehmen();
                if (FZeileFehlgeschlagen)
                    ZeilenMeldung(QStringLiteral("Zeile %1 wurde nicht übernommen").arg(FZeile));
                zeileBeenden(i);
                continue;
            }
            cacheGruppe += FCacheZeile;
            if (!ok) {
                sp.zuruecknehmen();
                // The cache entries of the whole group so far are handed to the same undo step,
                // since the rollback has removed the rows of its good lines too.
                FCacheZeile = cacheGruppe;
                cacheZuruecknehmen();
                // The repetition writes the messages of these lines anew; without the cut they
                // would appear twice.
                if (FMeldungen.size() > meldungen) {
                    FMeldungen.resize(meldungen);
                    // MeldungHinzu reads the taken-back messages' set anew.
                    FMeldungenMenge.clear();
                    FMeldungenGesehen = 0;
                }
                FNaechsteIDs = naechsteIDs;
                FStammdatenGeaendert = stammdaten;
                FKurseImportiert = kurseImportiert;
                zuruecksetzen();
                FInZeile = false;
                for (int j = von; j <= i; ++j)
                    einzeln(j);
                return i + 1;
            }
            zeileBeenden(i);
        }
        sp.stehenLassen();
        return bis;
    };
    for (int i = 1; i < FImportListe.size();) {
        if (sichern) {
            const int weiter = gruppe(i);
            // Progress is the sign that the group ran. If it gave back its own start, the same
            // line is run singly, so the loop moves on in either case.
            if (weiter > i) {
                i = weiter;
                continue;
            }
        }
        einzeln(i);
        ++i;
    }
    abschliessen();
    return true;
}

// --- statement buffers

void TTessilImport::PufferLeeren()
{
    FSpalten.clear();
    FWerte.clear();
}

// Null and blank values are left out altogether. In an insert the column then gets the database's
// default, in an update it keeps its old content; NullHinzu is the way to empty a column. FSpalten
// and FWerte grow together and must stay of equal length.
void TTessilImport::WertHinzu(const QString &spalte, const QVariant &wert)
{
    Q_ASSERT(IsSqlIdentifier(spalte));
    if (!IsSqlIdentifier(spalte) || wert.isNull() || !wert.isValid())
        return;
    if (wert.typeId() == QMetaType::QString && wert.toString().trimmed().isEmpty())
        return;
    FSpalten << spalte;
    FWerte << wert;
}

// Trims first and cuts afterwards, so " Anna Maria " with a limit of 4 gives "Anna". A limit of 0
// means no cutting. The cut is silent, while a text too long for its column is later left out with
// a message.
void TTessilImport::TextWertHinzu(const QString &spalte, const QString &text, int maxLaenge)
{
    QString t = text.trimmed();
    if (maxLaenge > 0)
        t = t.left(maxLaenge);
    WertHinzu(spalte, t);
}

// Enters the column with an explicit null, which WertHinzu would leave out. PufferAendern can so
// clear a field.
void TTessilImport::NullHinzu(const QString &spalte)
{
    if (!IsSqlIdentifier(spalte))
        return;
    FSpalten << spalte;
    FWerte << QVariant();
}

bool TTessilImport::PufferEnthaelt(const QString &spalte) const
{
    return FSpalten.contains(spalte, Qt::CaseInsensitive);
}

void TTessilImport::spaltenMerken(const QString &tabelle)
{
    // Per table, so the usual case (every column known already) builds no strings.
    QSet<QString> &bekannt = FGeschriebeneSpaltenMenge[tabelle];
    for (const QString &s : FSpalten) {
        if (!bekannt.contains(s)) {
            bekannt.insert(s);
            FGeschriebeneSpalten << tabelle + QLatin1Char('.') + s;
        }
    }
}

// A form fits if the columns are the same in the same order; the same columns in another order
// make a form of their own. Inserts with a key are kept apart because their statement has one
// column and one mark more.
TTessilImport::TEinfuegeform *TTessilImport::einfuegeformSuchen(TEinfuegetabelle &t, bool mitID)
{
    for (TEinfuegeform &f : t.formen)
        if (f.mitID == mitID && f.spalten == FSpalten)
            return &f;
    return nullptr;
}

// With id given, the key is worked out here, written as the first column and returned after
// success; on failure *id is not changed. Without id the statement has no additional ID column.
// The buffer is not emptied, so PufferLeeren has to be called before the next record is gathered.
bool TTessilImport::PufferEinfuegen(const QString &tabelle, int *id)
{
    if (!IsSqlIdentifier(tabelle))
        return false;
    // Within a kind's run a column set met before needs no text, no size look-up per column and
    // no search of its statement; a text too long for its column takes the way of a new set.
    TEinfuegetabelle *tab = FAnweisungenHalten && FCon ? &FEinfuegen[tabelle] : nullptr;
    TEinfuegeform *form = tab ? einfuegeformSuchen(*tab, id != nullptr) : nullptr;
    // A known form may be used if the texts fit their columns; size 0 stands for no limit. The
    // first text that is too long clears form, which also ends the loop, and the block below then
    // removes the column and names it.
    for (qsizetype i = 0; form && i < FWerte.size(); ++i) {
        const QVariant &v = FWerte.at(i);
        if (form->groessen.at(i) > 0 && v.typeId() == QMetaType::QString &&
            static_cast<const QString *>(v.constData())->size() > form->groessen.at(i))
            form = nullptr;
    }
    // "insert into T (A,B) values (?,?)", built in one piece.
    auto text = [&] {
        QString sql;
        sql.reserve(32 + tabelle.size() + 16 * FSpalten.size());
        sql += QLatin1String("insert into ") + tabelle + QLatin1String(" (");
        for (qsizetype i = 0; i < FSpalten.size(); ++i) {
            if (i)
                sql += QLatin1Char(',');
            sql += FSpalten.at(i);
        }
        sql += QLatin1String(") values (");
        for (qsizetype i = 0; i < FSpalten.size(); ++i)
            sql += i ? QLatin1String(",?") : QLatin1String("?");
        sql += QLatin1Char(')');
        return sql;
    };
    if (!form) {
        zuLangeWerteEntfernen(tabelle);
        if (FSpalten.isEmpty())
            return false;
        spaltenMerken(tabelle);
        // Searched a second time because removing a long text changes the column set: Name, Ort,
        // Telefon may have shrunk to Name, Ort, for which a form can already exist.
        if (tab && !(form = einfuegeformSuchen(*tab, id != nullptr))) {
            TEinfuegeform f;
            f.spalten = FSpalten;
            f.mitID = id != nullptr;
            // ID is put in front just while the text is built. The form keeps the columns without
            // it, as einfuegeformSuchen compares them with a buffer that does not contain ID
            // either.
            if (f.mitID)
                FSpalten.prepend(QStringLiteral("ID"));
            f.sql = text();
            if (f.mitID)
                FSpalten.removeFirst();
            const QHash<QString, int> &groessen = spalten(tabelle);
            for (const QString &s : std::as_const(FSpalten))
                f.groessen << groessen.value(s.toLower());
            tab->formen.push_back(std::move(f));
            form = &tab->formen.back();
        }
    }
    if (!id) {
        const QString sql = form ? form->sql : text();
        if (pufferAusfuehren(sql, FWerte, form))
            return true;
        fehlerMelden(sql, FWerte, FSpalten, FFehler.message);
        return false;
    }
    // Keys counted on from the first read of the run; a key another client took meanwhile
    // shows as a duplicate and is read again.
    if (tab && tab->klein.isEmpty())
        tab->klein = tabelle.toLower();
    const QString t = tab ? tab->klein : tabelle.toLower();
    const auto bisher = FNaechsteIDs.constFind(t);
    // If 120 was the last key written for this table, 121 is used without asking the database. The
    // first insert into a table takes its key from NaechsteID, where 0 or less means failure.
    int neu = bisher != FNaechsteIDs.cend() ? *bisher + 1 : NaechsteID(tabelle);
    if (neu <= 0)
        return false;
    FSpalten.prepend(QStringLiteral("ID"));
    FWerte.prepend(neu);
    const QString sql = form ? form->sql : text();
    bool ok = pufferAusfuehren(sql, FWerte, form);
    // If 121 turns out to be taken and NaechsteID still answers 121, because the other row cannot
    // be seen yet, neu + 1 leads to 122. There is one such retry; a second failure is reported
    // like other errors.
    if (!ok && FFehler.isDuplicateKey()) {
        // Another client took the key meanwhile; its row may not be visible to this transaction.
        neu = qMax(NaechsteID(tabelle), neu + 1);
        FWerte[0] = neu;
        ok = pufferAusfuehren(sql, FWerte, form);
    }
    if (!ok)
        fehlerMelden(sql, FWerte, FSpalten, FFehler.message);
    else
        FNaechsteIDs.insert(t, neu);
    // Taken out again on success and on failure, so the caller finds the buffer without the key
    // column.
    FSpalten.removeFirst();
    FWerte.removeFirst();
    if (ok)
        *id = neu;
    return ok;
}

// bedingung goes into the statement as text, so its values belong in werte behind question marks.
// An empty buffer counts as success, also when zuLangeWerteEntfernen has just removed the last
// column.
bool TTessilImport::PufferAendern(const QString &tabelle, const QString &bedingung, const QVariantList &werte)
{
    if (!IsSqlIdentifier(tabelle))
        return false;
    zuLangeWerteEntfernen(tabelle);
    if (FSpalten.isEmpty())
        return true; // nothing to change
    spaltenMerken(tabelle);
    // A grade written into a grade row takes the projection mark off that row.
    const bool noten = tabelle.compare(QLatin1String("SchuelerLeistungsdaten"), Qt::CaseInsensitive) == 0;
    QStringList zuweisungen;
    for (const QString &s : FSpalten)
        zuweisungen << (noten && s.compare(QLatin1String("NotenKrz"), Qt::CaseInsensitive) == 0
                            ? NoteSetzenSql()
                            : s + QStringLiteral("=?"));
    const QString sql =
        QStringLiteral("update %1 set %2 where %3").arg(tabelle, zuweisungen.join(QLatin1Char(',')), bedingung);
    // The buffer's values come first because the marks of the set part stand before those of the
    // condition.
    const QVariantList alle = FWerte + werte;
    if (pufferAusfuehren(sql, alle))
        return true;
    fehlerMelden(sql, alle, FSpalten, FFehler.message);
    return false;
}

// Outside a kind's run the statement goes through FTrans, inside it a prepared one is reused. Both
// ways leave the error in FFehler, which PufferEinfuegen needs to recognise a duplicate key.
bool TTessilImport::pufferAusfuehren(const QString &sql, const QVariantList &werte, TEinfuegeform *form)
{
    if (!FAnweisungenHalten || !FCon) {
        if (FTrans.DoExecute(sql, werte))
            return true;
        FFehler = FTrans.LastError();
        return false;
    }
    // The pointer in the form is good as long as the counter has not moved, since removing
    // statements raises it. Otherwise the statement is looked up by its text again. Adding a
    // statement needs no new count, because the statements are held through pointers and do not
    // move.
    db::Statement *st = form && form->stand == FAnweisungenStand ? form->anweisung : nullptr;
    if (!st) {
        auto it = FAnweisungen.find(sql);
        if (it == FAnweisungen.end()) {
            if (FAnweisungen.size() >= 512) {
                FAnweisungen.clear(); // a file of ever new column sets must not pile them up
                ++FAnweisungenStand;
            }
            std::unique_ptr<db::Statement> neu = FCon->prepare(sql);
            if (!neu) {
                FFehler = FCon->lastError();
                return false;
            }
            it = FAnweisungen.emplace(sql, std::move(neu)).first;
        }
        st = it->second.get();
        if (form) {
            form->anweisung = st;
            form->stand = FAnweisungenStand;
        }
    }
    // A kept statement was reset after its last success (and dropped after a failure).
    st->bindAll(werte);
    if (st->exec()) {
        st->reset();
        return true;
    }
    FFehler = st->error();
    // Must come after the error has been copied, as st is destroyed here.
    FAnweisungen.erase(sql); // prepared afresh when asked again
    ++FAnweisungenStand;
    return false;
}

QString TTessilImport::anweisungMitWerten(const QString &sql, const QVariantList &werte,
                                         const QStringList &spalten) const
{
    // The statement with its values in place of the marks, for the message list only.
    QString aus;
    int w = 0;
    bool inText = false;
    for (const QChar c : sql) {
        // A question mark inside a quoted text is not a value mark. A doubled quote switches the
        // flag twice and so leaves it as it was. With the values 5 and d'Or, "values (?,?)"
        // becomes "values (5,'d''Or')".
        if (c == u'\'')
            inText = !inText;
        if (c != u'?' || inText || w >= werte.size()) {
            aus += c;
            continue;
        }
        const QVariant &v = werte.at(w);
        // Column and value are matched by position, so spalten has to follow the order of the
        // marks. Values beyond the end of spalten are written out as they are.
        if (w < spalten.size() && istGeheim(spalten.at(w)))
            aus += QStringLiteral("'***'");
        else if (v.isNull())
            aus += QStringLiteral("null");
        else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDate ||
                 v.typeId() == QMetaType::QDateTime)
            aus += QLatin1Char('\'') + zeileText(v).replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        else
            aus += zeileText(v);
        ++w;
    }
    return aus;
}

void TTessilImport::fehlerMelden(const QString &sql, const QVariantList &werte, const QStringList &spalten,
                                 const QString &fehler)
{
    // The forms differ in wording alone. The statement with its values follows as a message of its
    // own in each case.
    switch (FFehlerForm) {
    case ffRaute:
        ZeilenMeldung(QStringLiteral("##%1:").arg(fehler));
        break;
    case ffOhneRaute:
        ZeilenMeldung(QStringLiteral("%1:").arg(fehler));
        break;
    case ffInZeile:
    case ffInZeileRaute:
        ZeilenMeldung(QStringLiteral("%1In Zeile %2 ist folgender Fehler aufgetreten: %3")
                          .arg(FFehlerForm == ffInZeileRaute ? QStringLiteral("##") : QString())
                          .arg(FZeile)
                          .arg(fehler));
        break;
    }
    FMeldungen << anweisungMitWerten(sql, werte, spalten);
    // Overrules the callback's result: the frame takes the line back even if the callback ignores
    // the error and returns true. Outside a line there is nothing to take back and the flag is
    // left alone.
    if (FInZeile)
        FZeileFehlgeschlagen = true;
}

bool TTessilImport::Ausfuehren(const QString &sql, const QVariantList &werte)
{
    if (FTrans.DoExecute(sql, werte))
        return true;
    fehlerMelden(sql, werte, {}, FTrans.MessageText());
    return false;
}

// On failure rs is empty and the error is in the messages, but the line is not marked as failed. A
// caller that ignores the result cannot tell an error from a query without rows.
bool TTessilImport::Abfrage(const QString &sql, const QVariantList &werte, db::ResultSet &rs)
{
    rs = db::ResultSet();
    if (FCon && FCon->select(sql, rs, werte))
        return true;
    rs = db::ResultSet();
    MeldungHinzu((FCon ? FCon->lastErrorText() : QStringLiteral("Keine Datenbankverbindung")) +
                 QStringLiteral(": ") + sql);
    return false;
}

// A failure is reported here and returns 0 or less, which PufferEinfuegen takes as the sign to
// give up.
int TTessilImport::NaechsteID(const QString &tabelle)
{
    const qint64 id = FSchluessel.GetNewID(tabelle, QStringLiteral("ID"));
    if (id <= 0)
        MeldungHinzu(QStringLiteral("%1: %2").arg(tabelle, FSchluessel.ErrorMessage()));
    return int(id);
}

// Read from the database once per table. The keys are in lower case, and the value is the length
// for text columns and 0 for other types. Looking up an unknown column also gives 0 and so counts
// as having no limit.
const QHash<QString, int> &TTessilImport::spalten(const QString &tabelle)
{
    const QString t = tabelle.toLower();
    auto it = FSpaltenJeTabelle.find(t);
    if (it == FSpaltenJeTabelle.end()) {
        QHash<QString, int> namen;
        if (FCon)
            for (const auto &c : FCon->columns(tabelle))
                namen.insert(c.name.toLower(), c.type == db::FieldType::String ? c.size : 0);
        it = FSpaltenJeTabelle.insert(t, namen);
    }
    return *it;
}

bool TTessilImport::SpalteVorhanden(const QString &tabelle, const QString &spalte)
{
    return spalten(tabelle).contains(spalte.toLower());
}

void TTessilImport::zuLangeWerteEntfernen(const QString &tabelle)
{
    // A text longer than its column would make the whole line fail on MariaDB (and be kept
    // whole on SQLite): the column is left out and named instead.
    QHash<QString, int> *groessen = nullptr;
    // Runs from the end because removeAt moves the later entries: if places 1 and 3 are too long,
    // removing 3 first leaves 1 where it was. Names and values are removed at the same place so
    // that they still belong together.
    for (int i = int(FSpalten.size()) - 1; i >= 0; --i) {
        const QVariant &v = FWerte.at(i);
        if (v.typeId() != QMetaType::QString)
            continue;
        if (!groessen)
            groessen = &FGroessenJeSchreibweise[tabelle];
        // The sizes are kept a second time under the spelling used by the caller, which saves
        // converting the name to lower case for each value.
        auto g = groessen->constFind(FSpalten.at(i));
        if (g == groessen->cend())
            g = groessen->insert(FSpalten.at(i), spalten(tabelle).value(FSpalten.at(i).toLower()));
        const int groesse = *g;
        if (groesse > 0 && v.toString().size() > groesse) {
            ZeilenMeldung(QStringLiteral("Der Wert \"%1\" ist für %2.%3 zu lang (höchstens %4 Zeichen) in Zeile %5")
                              .arg(v.toString(), tabelle, FSpalten.at(i))
                              .arg(groesse)
                              .arg(FZeile));
            FSpalten.removeAt(i);
            FWerte.removeAt(i);
        }
    }
}

// Translates a single character by its position: with von "JN" and nach "+-", "J" gives "+" and
// "N" gives "-". A text of another length, an unknown character or a position beyond the end of
// nach gives an empty text, which WertHinzu then leaves out.
QString TTessilImport::ZeichenZuordnen(const QString &wert, const QString &von, const QString &nach)
{
    if (wert.size() != 1)
        return QString();
    const int i = int(von.indexOf(wert));
    return i >= 0 && i < nach.size() ? QString(nach.at(i)) : QString();
}

bool TTessilImport::DatumLesen(const QString &text, QDate &datum)
{
    return importtext::DatumLesen(text, datum);
}

// An empty field is fine and adds no column. A date that cannot be read, lies before 1900 or is
// more than 3650 days ahead gives a message and false; whether the line is dropped for it is up to
// the caller.
bool TTessilImport::DatumsfeldHinzu(const QString &artAnzeige, const QString &spalte, const QString &wert,
                                    const QString &feldAnzeige)
{
    if (wert.trimmed().isEmpty())
        return true;
    QDate d;
    if (!DatumLesen(wert, d)) {
        FMeldungen << QStringLiteral("Falsches %1 (%2) in Zeile %3").arg(feldAnzeige, wert).arg(FZeile);
        return false;
    }
    if (d < QDate(1900, 1, 1) || d > Heute().addDays(3650)) {
        FMeldungen << QStringLiteral("%1: Falsches %2 (%3) in Zeile %4").arg(artAnzeige, feldAnzeige, wert).arg(FZeile);
        return false;
    }
    WertHinzu(spalte, d);
    return true;
}

// Stricter than DatumsfeldHinzu: the latest birth date accepted is today.
bool TTessilImport::GeburtsdatumPruefen(const QString &text, QDate &datum)
{
    if (DatumLesen(text, datum) && datum >= QDate(1900, 1, 1) && datum <= Heute())
        return true;
    ZeilenMeldung(QStringLiteral("Falsches Geburtsdatum (%1) in Zeile %2").arg(text.trimmed()).arg(FZeile));
    return false;
}

// --- student and term lookups

QString TTessilImport::NameKlasseTrennen(const QString &nameFeld)
{
    // Flag and class belong to the name split last, so a caller has to read FDuplikat and
    // FKlassenIdent before the next student is looked up.
    FDuplikat = false;
    return importtext::NameKlasseTrennen(nameFeld, FKlassenIdent);
}

namespace {
// The ISO text of a date (as Qt::ISODate), read per line for the student keys: the four-digit years
// without Qt's formatter.
QString isoDatum(const QDate &d)
{
    return d.isValid() && d.year() >= 1000 && d.year() <= 9999 ? db::isoDateText(d) : d.toString(Qt::ISODate);
}

// SchuelerIDErmitteln and SchuelerMerken both build their cache key here, so a student created in
// this run is found without a query. Example: "Schueler;Muster;Anna;2010-05-03;5a".
QString schuelerSchluessel(const QString &name, const QString &vorname, const QDate &geb, const QString &klasse)
{
    return QStringLiteral("Schueler;%1;%2;%3;%4").arg(name, vorname, isoDatum(geb), klasse);
}
} // namespace

namespace tessilimport_detail {
// Characters without the trailing blanks: the same for two names the database holds equal (exact on
// SQLite; on MariaDB its collation gives every character one weight and pads with blanks).
qsizetype namensLaenge(const QString &name)
{
    qsizetype n = name.size();
    while (n > 0 && name.at(n - 1) == u' ')
        --n;
    qsizetype laenge = 0;
    // Characters outside the basic plane take two QChars; leaving out the second half counts them
    // once. "Muster" followed by two blanks gives 6.
    for (qsizetype i = 0; i < n; ++i)
        if (!name.at(i).isLowSurrogate())
            ++laenge;
    return laenge;
}

// Muster, Anna, born 2010-05-03, gives "2010-05-03;6;4". Different students can share such a key:
// it serves to rule a student out, and a hit still has to be confirmed by the query.
QString vorpruefSchluessel(const QString &name, const QString &vorname, const QString &datum)
{
    return QStringLiteral("%1;%2;%3").arg(datum).arg(namensLaenge(name)).arg(namensLaenge(vorname));
}
} // namespace tessilimport_detail

using tessilimport_detail::vorpruefSchluessel;

// False means that no undeleted student can match, which saves the query. True means that one may:
// either kandidaten holds the IDs to check, or it stays empty because the list could not be used
// and the caller has to search by name.
bool TTessilImport::schuelerVielleichtVorhanden(const QString &name, const QString &vorname, const QDate &geburtsdatum,
                                               QList<int> *kandidaten)
{
    if (!FAnweisungenHalten || !FCon)
        return true;
    if (!FSchuelerSchluesselGelesen) {
        // Read inside the kind's transaction; the import never changes names, birth dates or the
        // deletion mark of a student, and adds each student it creates (SchuelerMerken).
        db::ResultSet rs;
        if (!FCon->select(QStringLiteral("select Name, Vorname, date(Geburtsdatum), ID from Schueler where Geloescht=?"),
                          rs, {QStringLiteral("-")}))
            return true;
        for (const auto &r : rs.rows) {
            const QVariant &d = r.value(2);
            // An SQL comparison with "=" does not match null, so these rows could not be found by
            // the query either.
            if (r.value(0).isNull() || r.value(1).isNull() || d.isNull())
                continue;
            // Depending on the driver the date comes as a date or as text; both are brought to the
            // ISO form that isoDatum gives for the line's date.
            const QString datum = d.typeId() == QMetaType::QDate || d.typeId() == QMetaType::QDateTime
                                      ? d.toDate().toString(Qt::ISODate)
                                      : d.toString();
            FSchuelerSchluessel[vorpruefSchluessel(r.value(0).toString(), r.value(1).toString(), datum)] << r.value(3).toInt();
        }
        FSchuelerSchluesselGelesen = true;
    }
    const auto it = FSchuelerSchluessel.constFind(vorpruefSchluessel(name, vorname, isoDatum(geburtsdatum)));
    if (it == FSchuelerSchluessel.cend())
        return false;
    if (kandidaten)
        *kandidaten = *it;
    return true;
}

// Returns the ID, 0 if no student fits, or -1 if several do. It writes no message about the
// student itself: the text is left in FLetzteMeldung, and the caller decides whether to report it.
int TTessilImport::SchuelerIDErmitteln(const QString &nameFeld, const QString &vorname, const QDate &geburtsdatum)
{
    const QString name = NameKlasseTrennen(nameFeld);
    FLetzteMeldung.clear();
    const QString schluessel = schuelerSchluessel(name, vorname, geburtsdatum, FKlassenIdent);
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    // Dates compared as dates: SQLite keeps them as text, with or without a time. The class is
    // joined outside, so a record without class still finds its student.
    db::ResultSet rs;
    QList<int> kandidaten;
    if (schuelerVielleichtVorhanden(name, vorname, geburtsdatum, &kandidaten)) {
        const QString sql = QStringLiteral(
            "select S.ID, K.Klasse from Schueler S join SchuelerLernabschnittsdaten A on "
            "A.Schueler_ID=S.ID and +A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
            "left join Klassen K on K.ID=A.Klassen_ID where S.Name=? and S.Vorname=? and "
            "date(S.Geburtsdatum)=? and S.Geloescht=?");
        const QVariantList werte{name, vorname, isoDatum(geburtsdatum), QStringLiteral("-")};
        if (kandidaten.isEmpty()) {
            Abfrage(sql + QStringLiteral(" order by S.ID desc"), werte, rs);
        } else {
            // No index serves names: each student that may match is read by its key instead of
            // every student being searched, line after line.
            std::sort(kandidaten.begin(), kandidaten.end(), std::greater<int>());
            kandidaten.erase(std::unique(kandidaten.begin(), kandidaten.end()), kandidaten.end());
            for (const int id : std::as_const(kandidaten)) {
                db::ResultSet teil;
                Abfrage(sql + QStringLiteral(" and S.ID=?"), werte + QVariantList{id}, teil);
                rs.columns = teil.columns;
                rs.rows += teil.rows;
            }
        }
    }
    // A student with a change record in the current term has two rows here: counted once.
    QList<int> treffer, alle;
    for (const auto &r : rs.rows) {
        const int id = r.value(0).toInt();
        if (!alle.contains(id))
            alle << id;
        if ((FKlassenIdent.isEmpty() || zeileText(r.value(1)).compare(FKlassenIdent, Qt::CaseInsensitive) == 0) &&
            !treffer.contains(id))
            treffer << id;
    }
    int ergebnis = 0;
    // Suppose the line names Anna Muster in 5a and the one stored is in 6b. With basic data in the
    // run the result is 0 and FDuplikat is set, so that she can be treated as another person;
    // without them the single match is accepted despite the class.
    if (FBasisdaten) {
        if (rs.rows.isEmpty())
            ergebnis = 0;
        else if (treffer.isEmpty())
            FDuplikat = true;
        else if (treffer.size() == 1)
            ergebnis = treffer.first();
        else {
            ergebnis = -1;
            FLetzteMeldung =
                QStringLiteral("Zeile %1, Schüler/-in gefunden, aber nicht eindeutig identifizierbar").arg(FZeile);
        }
    } else {
        if (treffer.size() == 1)
            ergebnis = treffer.first();
        else if (treffer.isEmpty() && alle.size() == 1)
            ergebnis = alle.first();
        else if (treffer.size() > 1) {
            ergebnis = -1;
            FLetzteMeldung = QStringLiteral("Zeile %1, Schüler/-in nicht eindeutig identifizierbar").arg(FZeile);
        } else
            FLetzteMeldung = QStringLiteral("Zeile %1, Schüler/-in wurde nicht gefunden").arg(FZeile);
    }
    // Just a found student is remembered. A 0 kept in the cache would hide a student that a later
    // line creates.
    if (ergebnis > 0)
        CacheSchreiben(schluessel, ergebnis);
    return ergebnis;
}

// Has to be called for a student created during the run, otherwise the list read at the start
// would rule that student out. If the list has not been read yet, reading it later finds the new
// row. An entry left over from a dropped line does no more than cause a query by ID that finds
// nothing.
void TTessilImport::SchuelerMerken(const QString &name, const QString &vorname, const QDate &geburtsdatum,
                                   const QString &klasse, int id)
{
    if (FSchuelerSchluesselGelesen)
        FSchuelerSchluessel[vorpruefSchluessel(name, vorname, isoDatum(geburtsdatum))] << id;
    CacheSchreiben(schuelerSchluessel(name, vorname, geburtsdatum, klasse), id);
}

void TTessilImport::SchuelerFehlerMelden(int ergebnis)
{
    ZeilenMeldung(ergebnis < 0 ? QStringLiteral("Zeile %1, Schüler/-in nicht eindeutig identifizierbar").arg(FZeile)
                               : QStringLiteral("Zeile %1, Schüler/-in wurde nicht gefunden").arg(FZeile));
}

int TTessilImport::AbschnittIDHolen(int jahr, int abschnitt) const
{
    for (const Abschnitt &a : FAbschnitte)
        if (a.jahr == jahr && a.abschnitt == abschnitt)
            return a.id;
    return -1;
}

// Returns -1 if the school year has no such term and 0 if the student has no record in it. The
// result is cached under year and term here and under the term's ID in LernabschnittSuchenSJA, so
// callers of either method profit.
int TTessilImport::LernabschnittSuchen(int schuelerID, int jahr, int wechselNr, int abschnitt)
{
    const QString schluessel = QStringLiteral("Abschnitte;%1;%2;%3;%4").arg(schuelerID).arg(jahr).arg(wechselNr).arg(abschnitt);
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    const int sja = AbschnittIDHolen(jahr, abschnitt);
    if (sja < 0)
        return -1;
    const int id = LernabschnittSuchenSJA(schuelerID, sja, wechselNr);
    if (id > 0)
        CacheSchreiben(schluessel, id);
    return id;
}

// The change number 999 is searched as 0, but it keeps its own cache key. A record that is not
// found is not cached, as a later line may still create it.
int TTessilImport::LernabschnittSuchenSJA(int schuelerID, int abschnittID, int wechselNr)
{
    const QString schluessel = QStringLiteral("AbschnitteSJA;%1;%2;%3").arg(schuelerID).arg(abschnittID).arg(wechselNr);
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    db::ResultSet rs;
    // "+": the student's few records, not every record of the term (SQLite takes the term's index).
    Abfrage(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                           "+Schuljahresabschnitts_ID=? and WechselNr=?"),
            {schuelerID, abschnittID, wechselNr == 999 ? 0 : wechselNr}, rs);
    if (rs.rows.isEmpty())
        return 0;
    const int id = rs.rows.first().value(0).toInt();
    CacheSchreiben(schluessel, id);
    return id;
}

// Two teachers of the same name give 0, just like none: an unclear match is not resolved by taking
// the first.
int TTessilImport::LehrerIDErmitteln(const QString &nachname, const QString &vorname)
{
    db::ResultSet rs;
    Abfrage(QStringLiteral("select ID from K_Lehrer where Nachname=? and Vorname=?"), {nachname, vorname}, rs);
    return rs.rows.size() == 1 ? rs.rows.first().value(0).toInt() : 0;
}

// Each record holds two persons; personNr 2 compares with the second pair of names, other values
// with the first. As with teachers, more than one match gives 0.
int TTessilImport::ErzieherIDErmitteln(const QString &nachname, const QString &vorname, int personNr)
{
    db::ResultSet rs;
    Abfrage(personNr == 2 ? QStringLiteral("select ID from SchuelerErzAdr where Name2=? and Vorname2=?")
                          : QStringLiteral("select ID from SchuelerErzAdr where Name1=? and Vorname1=?"),
            {nachname, vorname}, rs);
    return rs.rows.size() == 1 ? rs.rows.first().value(0).toInt() : 0;
}

// --- key cache

bool TTessilImport::CacheLesen(const QString &schluessel, QVariant &wert) const
{
    const auto it = FCache.constFind(schluessel);
    if (it == FCache.constEnd())
        return false;
    wert = *it;
    return true;
}

void TTessilImport::CacheSchreiben(const QString &schluessel, const QVariant &wert)
{
    // Within a line the former state of the key is noted before it is overwritten, so a dropped
    // line can be undone. Entries written outside a line are not recorded and stay.
    if (FInZeile) {
        const auto it = FCache.constFind(schluessel);
        FCacheZeile.append({schluessel, it != FCache.constEnd(), it != FCache.constEnd() ? *it : QVariant()});
    }
    FCache.insert(schluessel, wert);
}

// --- messages

void TTessilImport::ZeilenMeldung(const QString &text)
{
    // With a person the text reads "Schüler: Erzieher (für Muster, Anna): ...", otherwise "Kurse :
    // ...". The parts are inserted in one pass, so a "%1" inside a name or a database error is not
    // taken for a place mark.
    if (FPersonen)
        FMeldungen << QStringLiteral("%1 (für %2, %3): %4").arg(FCaption, FNachname, FVorname, text);
    else
        FMeldungen << QStringLiteral("%1 : %2").arg(FCaption, text);
}

// Adds a text that is not yet in the list. The new text enters the set on the next call, through
// the same loop that picks up messages appended directly to FMeldungen. Code that shortens the
// list has to reset set and counter, as the group repetition does.
void TTessilImport::MeldungHinzu(const QString &text)
{
    // The list only grows within a run: the set takes its new entries for the look-up, which a
    // file of thousands of messages would otherwise make by walking the whole list each time.
    for (; FMeldungenGesehen < FMeldungen.size(); ++FMeldungenGesehen)
        FMeldungenMenge.insert(FMeldungen.at(FMeldungenGesehen));
    if (!FMeldungenMenge.contains(text))
        FMeldungen << text;
}
