/*
 * Reads the school's own record from EigeneSchule and derives from it the school form, the current
 * and neighbouring terms, their labels and the levels taught. Column getters go through text or
 * integer, which open the query on first use. Term steps are left to SJA_Verwalter, while levels
 * and structures come from JahrgangObj and SchulgliederungObj; these globals may be null and are
 * tested before use. The school form code and the structure list are kept once they are not empty,
 * and Lese_Daten does not clear them.
 */
#include "core/school/eigeneschule.h"

#include <QVariantList>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/jahrgang.h"
#include "core/school/schoolhooks.h"
#include "core/school/sjaverwalter.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"

TEigeneSchule *EigeneSchuleObj = nullptr;

// The pointers are set to null because other code tests them before use. Deleting null does
// nothing, so a second call is harmless.
void SchulObjekteFreigeben()
{
    delete EigeneSchuleObj;
    EigeneSchuleObj = nullptr;
    delete SchulgliederungObj;
    SchulgliederungObj = nullptr;
    delete JahrgangObj;
    JahrgangObj = nullptr;
}

TEigeneSchule::TEigeneSchule(db::Query *query) : TGrundObjekt(query)
{
    Name = QStringLiteral("Eigene Schule");
    // Lese_Daten builds its SELECT from this name, so it has to be set before the first read.
    setTabellenname(QStringLiteral("EigeneSchule"));
}

TEigeneSchule::~TEigeneSchule() = default;

// A closed query gets its SQL and is opened; an open one is left alone unless force_requery asks
// for a close and reopen. Without a query nothing happens.
void TEigeneSchule::Lese_Daten(bool force_requery)
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    if (!q->isActive()) {
        q->setSql(QStringLiteral("SELECT * FROM %1").arg(Tabellenname()));
        q->open();
    } else if (force_requery) {
        q->close();
        q->open();
    }
}

// No query, no row, an unknown column and an empty column all give an empty string, so a caller
// cannot tell them apart.
QString TEigeneSchule::text(const char *column)
{
    Lese_Daten(false);
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return QString();
    db::Field *f = q->findField(QString::fromLatin1(column));
    return f ? f->asString() : QString();
}

// Gives 0 in the cases where text gives an empty string, which is why several getters below treat
// 0 as not set.
int TEigeneSchule::integer(const char *column)
{
    Lese_Daten(false);
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return 0;
    db::Field *f = q->findField(QString::fromLatin1(column));
    return f ? f->asInteger() : 0;
}

QString TEigeneSchule::SchulNr()
{
    return text("SchulNr");
}

QString TEigeneSchule::SchulformKrz()
{
    // An empty result is not kept, so a read that came before the row existed is tried again next
    // time.
    if (FSchulformKrz.isEmpty())
        FSchulformKrz = text("SchulformKrz");
    return FSchulformKrz;
}

QString TEigeneSchule::SchulformNr()
{
    return text("SchulformNr");
}

// The comparison is case-sensitive. V alone needs the number as well: with 13 it becomes sfPS,
// otherwise sfV. An empty or unknown code ends as sfG.
TSchulForm TEigeneSchule::SchulformAusKrz(const QString &krz, const QString &schulformNr)
{
    struct Entry
    {
        const char *krz;
        TSchulForm sf;
    };
    static const Entry table[] = {{"G", sfG},   {"H", sfH},   {"S", sfS},   {"R", sfR},   {"GE", sfGE},
                                  {"SK", sfSK}, {"GM", sfGM}, {"PS", sfPS}, {"FW", sfFW}, {"GY", sfGY},
                                  {"WB", sfWB}, {"BK", sfBK}, {"SR", sfSR}, {"SG", sfGY}, {"SB", sfSB},
                                  {"BF", sfBF}, {"BA", sfBA}};
    if (krz == QLatin1String("V"))
        return schulformNr == QLatin1String("13") ? sfPS : sfV;
    for (const Entry &e : table)
        if (krz == QLatin1String(e.krz))
            return e.sf;
    return sfG;
}

TSchulForm TEigeneSchule::SF()
{
    const QString krz = SchulformKrz();
    // The number is read only for V, the one code whose result depends on it.
    return SchulformAusKrz(krz, krz == QLatin1String("V") ? SchulformNr() : QString());
}

// Every form but the five listed counts, including the sfG that SF returns for a missing or
// unknown code.
bool TEigeneSchule::Ist_A_Schule()
{
    switch (SF()) {
    case sfWB:
    case sfBK:
    case sfSB:
    case sfBF:
    case sfBA:
        return false;
    default:
        return true;
    }
}

QString TEigeneSchule::SchulOrt()
{
    return text("Ort");
}

int TEigeneSchule::AktAbschnittID()
{
    return integer("Schuljahresabschnitts_ID");
}

int TEigeneSchule::AktSchuljahr()
{
    return SJA_Verwalter ? SJA_Verwalter->JahrAusSJA_ID(AktAbschnittID()) : 0;
}

int TEigeneSchule::AktAbschnitt()
{
    return SJA_Verwalter ? SJA_Verwalter->AbschnittAusSJA_ID(AktAbschnittID()) : 0;
}

// The second argument is the distance in terms from the current one: -1 for the one before, 1 for
// the one after. Without SJA_Verwalter the result is 0.
int TEigeneSchule::PrevAbschnittID()
{
    return SJA_Verwalter ? SJA_Verwalter->NachbarSJA_ID(AktAbschnittID(), -1) : 0;
}

int TEigeneSchule::NextAbschnittID()
{
    return SJA_Verwalter ? SJA_Verwalter->NachbarSJA_ID(AktAbschnittID(), 1) : 0;
}

// Takes two single steps. If the first finds no term the result is 0, and no neighbour of ID 0 is
// looked up.
int TEigeneSchule::NextNextAbschnittID()
{
    const int next = NextAbschnittID();
    return next != 0 && SJA_Verwalter ? SJA_Verwalter->NachbarSJA_ID(next, 1) : 0;
}

int TEigeneSchule::PrevAbschnittIDOhneAnlegen()
{
    return SJA_Verwalter ? SJA_Verwalter->NachbarSJA_IDOhneAnlegen(AktAbschnittID(), -1) : 0;
}

int TEigeneSchule::NextAbschnittIDOhneAnlegen()
{
    return SJA_Verwalter ? SJA_Verwalter->NachbarSJA_IDOhneAnlegen(AktAbschnittID(), 1) : 0;
}

// Tests the code itself, so an empty code also gives 2.
int TEigeneSchule::AnzahlAbschnitte()
{
    return SchulformKrz() == QLatin1String("WB") ? 1 : 2;
}

// A missing or zero value becomes 1.
int TEigeneSchule::AnzJGS_Jahr()
{
    const int n = integer("AnzJGS_Jahr");
    return n == 0 ? 1 : n;
}

// Requeries on every call, so a value changed in the database since the last read is seen. That
// closes and reopens the shared query, which makes this dearer than the other getters. A missing
// or zero value becomes 45.
int TEigeneSchule::DauerUnterrichtseinheit()
{
    Lese_Daten(true);
    const int n = integer("DauerUnterrichtseinheit");
    return n == 0 ? 45 : n;
}

QString TEigeneSchule::AbschnittBez()
{
    const QString s = text("AbschnittBez");
    return s.isEmpty() ? QStringLiteral("HalbJahr") : s;
}

// Trimmed first, so a label made only of blanks also falls back to 1.
QString TEigeneSchule::BezAbschnitt1()
{
    const QString s = text("BezAbschnitt1").trimmed();
    return s.isEmpty() ? QStringLiteral("1") : s;
}

QString TEigeneSchule::BezAbschnitt2()
{
    const QString s = text("BezAbschnitt2").trimmed();
    return s.isEmpty() ? QStringLiteral("2") : s;
}

// Without SchulgliederungObj the result stays empty and the next call tries again.
QString TEigeneSchule::Schulgliederungen()
{
    if (fSchulgliederungen.isEmpty() && SchulgliederungObj)
        fSchulgliederungen = SchulgliederungObj->Gliederungen();
    return fSchulgliederungen;
}

// The three-star placeholder must be replaced before a single star is removed, or the removal
// would damage it. With own form GY, the text ***,BK* becomes GY,BK* and then GY,BK. Only the
// first match of each is treated.
QString TEigeneSchule::Schulformen()
{
    QString s = SchulgliederungObj ? SchulgliederungObj->Schulformen() : QString();
    const int placeholder = s.indexOf(QLatin1String("***"));
    if (placeholder >= 0)
        s.replace(placeholder, 3, SchulformKrz());
    const int star = s.indexOf(QLatin1Char('*'));
    if (star >= 0)
        s.remove(star, 1);
    return s;
}

// Collects distinct first letters, quoted and separated by commas, with the one from SchulformNr
// in front. SchulformNr A1 and the SGL values B07, A12, 11 and C3 give 'A','B','C': the second A
// is already seen and 11 has no letter. The result is empty if nothing starts with a capital.
QString TEigeneSchule::SchulformPraeFixListe()
{
    auto letter = [](const QString &s) -> QChar {
        if (s.isEmpty())
            return QChar();
        const QChar c = s.at(0);
        // A null QChar means no usable letter; digits, lower case and umlauts all end here.
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? c : QChar();
    };
    QString result;
    QString seen;
    const QChar first = letter(SchulformNr());
    if (!first.isNull()) {
        result = QLatin1Char('\'') + first + QLatin1Char('\'');
        seen += first;
    }
    db::Query *q = SchulgliederungObj ? SchulgliederungObj->Datenquelle() : nullptr;
    if (q && q->isActive()) {
        db::Field *sgl = q->findField(QStringLiteral("SGL"));
        const int n = q->recordCount();
        // A missing SGL column ends the loop at once. Rows are read by position, so the query's
        // current record does not move.
        for (int row = 0; sgl && row < n; ++row) {
            const QChar c = letter(q->rowValue(row, sgl->index()).toString());
            if (c.isNull() || seen.contains(c))
                continue;
            seen += c;
            if (!result.isEmpty())
                result += QLatin1Char(',');
            result += QLatin1Char('\'') + c + QLatin1Char('\'');
        }
    }
    return result;
}

// An empty column counts as main seat, so only a value other than + gives false. The option
// IstZentral overrides the column.
bool TEigeneSchule::IstHauptsitz()
{
    if (Optionen.IstZentral)
        return true;
    const QString s = text("IstHauptsitz");
    return s.isEmpty() || s == QLatin1String("+");
}

// Recomputes the five flags from the rows of JahrgangObj. They do not follow later changes there,
// so call this again after such a change.
void TEigeneSchule::SekStufenAktualisieren()
{
    fHatPr = fHatSI = fHatSII = fHatAbitur = fHat10 = false;
    db::Query *q = JahrgangObj ? JahrgangObj->Datenquelle() : nullptr;
    if (q && q->isActive()) {
        // Rows are read by position: the walk neither scrolls the grids nor fires events.
        db::Field *stufe = q->findField(QStringLiteral("SekStufe"));
        db::Field *asd = q->findField(QStringLiteral("ASDJahrgang"));
        const int n = q->recordCount();
        for (int row = 0; row < n; ++row) {
            const QString s = stufe ? q->rowValue(row, stufe->index()).toString() : QString();
            fHatPr = fHatPr || s == QLatin1String("Pr");
            fHatSI = fHatSI || s == QLatin1String("SI");
            // Compares a prefix, so SII-3a sets this flag as well as fHatAbitur. SI above is
            // compared whole, otherwise every SII row would count as SI.
            fHatSII = fHatSII || s.left(3) == QLatin1String("SII");
            fHatAbitur = fHatAbitur || s == QLatin1String("SII-3") || s == QLatin1String("SII-3a") ||
                         s == QLatin1String("SII-3b");
            fHat10 = fHat10 || (asd && q->rowValue(row, asd->index()).toString() == QLatin1String("10"));
        }
    }
    // When no row shows an Abitur level, or the rows could not be read, the school form decides.
    if (!fHatAbitur) {
        const TSchulForm sf = SF();
        fHatAbitur = sf == sfGE || sf == sfGY || sf == sfWB;
    }
}

// ID 0 stands for the current term. Without SJA_Verwalter, year and section both stay 0.
QString TEigeneSchule::SchuljahrAbschnittText(int sja_id)
{
    int j = 0, a = 0;
    if (sja_id != 0) {
        if (SJA_Verwalter)
            SJA_Verwalter->JahrUndAbschnittAusSJA_ID(sja_id, j, a);
    } else {
        j = AktSchuljahr();
        a = AktAbschnitt();
    }
    return SchuljahrAbschnittText(j, a);
}

// A section other than 1 or 2 gives the year text alone, without a label.
QString TEigeneSchule::SchuljahrAbschnittText(int j, int a)
{
    const QString jahr = SchuljahrText(j);
    if (a == 1)
        return QStringLiteral("%1 %2").arg(jahr, BezAbschnitt1());
    if (a == 2)
        return QStringLiteral("%1 %2").arg(jahr, BezAbschnitt2());
    return jahr;
}

// Moves the school on to its next term. Each successful call advances one term, so calling it
// twice skips one.
bool TEigeneSchule::AbschnittswechselAbschliessen()
{
    m_message.clear();
    const int next = NextAbschnittID();
    bool ok = false;
    if (next == 0) {
        // Prefer the reason given by SJA_Verwalter; the fixed text serves when there is none.
        m_message = SJA_Verwalter && !SJA_Verwalter->MessageText().isEmpty()
                        ? SJA_Verwalter->MessageText()
                        : QStringLiteral("Der aktuelle Schuljahresabschnitt der Schule fehlt in der Tabelle "
                                         "der Schuljahresabschnitte.");
    } else {
        ok = execute(QStringLiteral("update EigeneSchule set Schuljahresabschnitts_ID=?"), {next});
        if (!ok)
            m_message = LastMessage();
    }
    // Requery after a failure too, so that the getters show the term the database really holds.
    Lese_Daten(true);
    return ok;
}

// The option must be on and the form neither sfG nor sfWB. An empty asd_jg asks about the school
// as a whole and skips the year check, as do sfBK and sfSB. For other forms JahrgangObj must know
// a valid entry for the year.
bool TEigeneSchule::KAoAZeigen(const QString &asd_jg)
{
    const TSchulForm sf = SF();
    bool result = Optionen.KAoAAnzeigen && sf != sfG && sf != sfWB;
    if (result && !asd_jg.isEmpty() && sf != sfBK && sf != sfSB)
        result = JahrgangObj && !JahrgangObj->GueltigeKAoAJahrgaenge(asd_jg, false).isEmpty();
    return result;
}

// Returns -1 when no selection hook is installed.
int TEigeneSchule::GruppeGewaehlt()
{
    const auto &choose = SchoolHooks().personengruppeWaehlen;
    return choose ? choose() : -1;
}

// False has three causes: no connection, a refusal by the user, or a failed insert. Only the last
// sets m_message here, so an empty message means that no insert was tried.
bool TEigeneSchule::ZuGruppeHinzu(int ID, int Sortierung, int Gruppe_ID, int Person_ID, int p_Nr,
                                  const QString &p_Art, const QString &p_Name, const QString &p_Vorname,
                                  const QString &p_PLZ, const QString &p_Ort, const QString &p_Strasse,
                                  const QString &p_Hausnr, const QString &p_Tel, const QString &p_Handy,
                                  const QString &p_EMail, const QString &p_Anrede, const QString &p_akadgrad,
                                  const QString &p_info)
{
    m_message.clear();
    db::Query *q = Datenquelle();
    db::Connection *connection = q ? q->connection() : nullptr;
    if (!connection)
        return false;
    db::ResultSet existing;
    // PersonArt is part of the match, because the same Person_ID can belong to a different kind of
    // person.
    if (connection->select(QStringLiteral("select Person_ID from Personengruppen_Personen where Person_ID=? "
                                          "and Gruppe_ID=? and PersonArt=?"),
                           existing, {Person_ID, Gruppe_ID, p_Art}) &&
        !existing.rows.isEmpty()) {
        const int answer = util::MessageDialog(
            QStringLiteral("\"%1, %2\" existiert schon in der Gruppe, trotzdem übernehmen?")
                .arg(p_Name, p_Vorname),
            util::mtConfirmation, util::mbYesNo);
        if (answer != util::mrYes)
            return false;
    }
    QStringList columns{QStringLiteral("ID"), QStringLiteral("Sortierung"), QStringLiteral("Gruppe_ID"),
                        QStringLiteral("Person_ID")};
    QVariantList values{ID, Sortierung, Gruppe_ID, Person_ID};
    // Without a positive number the column is left out of the statement altogether.
    if (p_Nr > 0) {
        columns << QStringLiteral("PersonNr");
        values << p_Nr;
    }
    const std::pair<const char *, const QString *> texts[] = {
        {"PersonArt", &p_Art},       {"PersonName", &p_Name},     {"PersonVorname", &p_Vorname},
        {"PersonPLZ", &p_PLZ},       {"PersonOrt", &p_Ort},       {"PersonStrassenname", &p_Strasse},
        {"PersonHausNr", &p_Hausnr}, {"PersonTelefon", &p_Tel},   {"PersonMobil", &p_Handy},
        {"PersonEMail", &p_EMail},   {"PersonAnrede", &p_Anrede}, {"PersonAkadGrad", &p_akadgrad},
        {"Zusatzinfo", &p_info}};
    for (const auto &[column, value] : texts) {
        columns << QString::fromLatin1(column);
        // Empty texts are passed as an invalid QVariant, Qt's form of NULL, not as empty strings.
        values << (value->isEmpty() ? QVariant() : QVariant(*value));
    }
    // One mark per column, so columns and values must always grow together: 17 without PersonNr,
    // 18 with it.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const bool ok = execute(QStringLiteral("insert into Personengruppen_Personen (%1) values (%2)")
                                .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                            values);
    if (!ok)
        m_message = LastMessage();
    return ok;
}

// The leading colons in the body select the free function; without them the method would call
// itself without end.
void TEigeneSchule::CurrentSchoolYear(int sectionsPerYear, int &schoolYear, int &section)
{
    ::CurrentSchoolYear(sectionsPerYear, schoolYear, section);
}

// Sets a starting value for Fremdsprachen on new rows only, so later edits keep the user's choice.
// The form is read from the row being posted, not from the kept code, which may still be empty or
// belong to an earlier state.
void TEigeneSchule::DoBeforePost()
{
    TGrundObjekt::DoBeforePost();
    db::Query *q = Datenquelle();
    if (!q || FStateBeforePost != db::DatasetState::Insert)
        return;
    if (db::Field *f = q->findField(QStringLiteral("Fremdsprachen"))) {
        db::Field *krz = q->findField(QStringLiteral("SchulformKrz"));
        const bool grundschule = krz && krz->asString() == QLatin1String("G");
        f->setValue(grundschule ? QStringLiteral("-") : QStringLiteral("+"));
    }
}

void TEigeneSchule::DoAfterOpen()
{
    TGrundObjekt::DoAfterOpen();
}
