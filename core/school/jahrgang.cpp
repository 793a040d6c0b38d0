/*
 * Sets up the table objects for grade levels, branches and learning platforms and does their work
 * in dataset events: opening builds lists and default rows, posting completes fields from the
 * server catalogues, deleting a platform takes its accounts along. The school form from
 * EigeneSchuleObj steers the grade-level defaults, so that object has to exist before the
 * grade-level query opens; without it sfG counts and no rows are generated. Forms outside this
 * layer are reached through the callbacks in SchoolHooks(), and an unset callback is skipped. The
 * lookups share their cursors with the queries and catalogues, so a call can move the current row.
 */
#include "core/school/jahrgang.h"

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/schoolhooks.h"
#include "core/util/messagedialog.h"

TJahrgang *JahrgangObj = nullptr;
TSchulgliederung *SchulgliederungObj = nullptr;

// Built on the first call, so it can be used whatever the order of static initialisation; callers
// install their callbacks through the returned reference.
TSchoolHooks &SchoolHooks()
{
    static TSchoolHooks hooks;
    return hooks;
}

namespace {

TSchulForm eigeneSF()
{
    return EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
}

// Text of the current row; a missing column gives an empty string, so callers cannot tell it from
// an empty field.
QString str(db::Dataset &d, const char *name)
{
    db::Field *f = d.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

// A column the query does not select is skipped silently. Bringing the row into edit or insert
// state and posting it is left to the caller.
void set(db::Dataset &d, const char *name, const QVariant &value)
{
    if (db::Field *f = d.findField(QString::fromLatin1(name)))
        f->setValue(value);
}

// For the items 08 and 09 this gives '08','09' with quote and 08,09 without; an empty list gives
// an empty string.
QString quotedList(const QStringList &items, bool quote)
{
    if (!quote)
        return items.join(QLatin1Char(','));
    QStringList out;
    for (const QString &s : items)
        out << QLatin1Char('\'') + s + QLatin1Char('\'');
    return out.join(QLatin1Char(','));
}

db::MemTable *zulJahrgaenge()
{
    return rest::DM_REST ? rest::DM_REST->mtblASDZulJahrgaenge : nullptr;
}

} // namespace

// ---------------------------------------------------------------- grade levels

TJahrgang::TJahrgang(db::Query *query) : TBasisObjekt(query) {}

TJahrgang::~TJahrgang() = default;

void TJahrgang::Einrichten(TSchulForm sf, int anzJgsJahr)
{
    Name = QStringLiteral("Statistik-Jahrgänge");
    setTabellenname(QStringLiteral("EigeneSchule_Jahrgaenge"));
    RequiredFields = QStringLiteral("InternKrz");
    ErzwingeSortierung = true;
    // This is a reference to the object's own list, so it is cleared first; otherwise a second
    // setup would double the columns.
    QStringList &f = Felder();
    f.clear();
    f << QStringLiteral("ASDJahrgang;Statistik-Kürzel;+;+;-")
      << QStringLiteral("ASDBezeichnungLookup;Statistik-Bezeichnung;+;+")
      << QStringLiteral("InternKrz;Schulinternes Kürzel;+;+");
    if (sf == sfBK || sf == sfSB)
        f << QStringLiteral("SGL;SGL;+;+;-");
    f << QStringLiteral("SGLAnzeige;Schulgliederung;+;+") << QStringLiteral("Spaltentitel;KurzBez.;+;+");
    // Two grade changes per year take precedence over the school form: an sfBK school with
    // anzJgsJahr 2 is offered the half-year stages (SII-1a, SII-1b and so on) and not SII-BK.
    if (anzJgsJahr == 2)
        f << QStringLiteral("SekStufe;JG-Stufe;-;+;+;SI$SII-1a$SII-1b$SII-2a$SII-2b$SII-3a$SII-3b");
    else if (sf == sfBK || sf == sfSB)
        f << QStringLiteral("SekStufe;JG-Stufe;-;+;+;SII-BK$SII-1$SII-2$SII-3");
    else
        f << QStringLiteral("SekStufe;JG-Stufe;-;+;+;Pr$SI$SII-1$SII-2$SII-3");
    f << QStringLiteral("Restabschnitte;Restabschn.;+;+") << QStringLiteral("IstChronologisch;Chronol.;-;+")
      << QStringLiteral("Sichtbar;Sichtbar;-;+") << QStringLiteral("Sortierung;Sortierung;+;+");
    SortierFelder() =
        QStringList{QStringLiteral("ASDJahrgang;Statistik-Kürzel"),
                    QStringLiteral("InternKrz;Schulinternes Kürzel"), QStringLiteral("SGL;Gliederung"),
                    QStringLiteral("SekStufe;Sek.-Stufe"), QStringLiteral("Restabschnitte;Restabschn.")};
}

// sJG is only the condition: when it is in the list, the whole list comes back and not just that
// grade.
QString TJahrgang::GueltigeKAoAJahrgaenge(const QString &sJG, bool do_quote) const
{
    return GueltigerKAoAJahrgang(sJG) ? AlleKAoAJahrgaenge(do_quote) : QString();
}

QString TJahrgang::AlleKAoAJahrgaenge(bool do_quote) const
{
    return quotedList(FKAoAJahrgaenge, do_quote);
}

bool TJahrgang::GueltigerKAoAJahrgang(const QString &sJG) const
{
    // Case is ignored but the text is not normalised: "ef" matches "EF", while "8" does not match
    // "08".
    return FKAoAJahrgaenge.contains(sJG, Qt::CaseInsensitive);
}

QString TJahrgang::ASDJahrgangAusID(int jg_id)
{
    // A hit leaves the shared query standing on that grade level.
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || !q->locate(QStringLiteral("ID"), jg_id))
        return QString();
    return str(*q, "ASDJahrgang");
}

QString TJahrgang::EP_ID()
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive())
        return QString();
    // The row has to be found even when the filter hides it, so the filter is lifted for the
    // search. The ID is read before the filter returns, while the cursor still stands on the hit.
    const bool filtered = q->isFiltered();
    if (filtered)
        q->setFiltered(false);
    const QString result =
        q->locate(QStringLiteral("ASDJahrgang"), QStringLiteral("EP")) ? str(*q, "ID") : QString();
    if (filtered)
        q->setFiltered(true);
    return result;
}

void TJahrgang::kaoaListeSetzen()
{
    switch (eigeneSF()) {
    case sfH:
    case sfV:
    case sfS:
    case sfR:
    case sfSR:
    case sfSK:
    case sfGM:
    case sfPS:
        FKAoAJahrgaenge = {QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("10")};
        break;
    case sfGE:
    case sfGY:
    case sfSG:
        FKAoAJahrgaenge = {QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("10"),
                           QStringLiteral("EF"), QStringLiteral("Q1"), QStringLiteral("Q2")};
        break;
    // Other forms, sfG among them, leave the list untouched. As long as it is empty,
    // GueltigerKAoAJahrgang refuses every grade.
    default:
        break;
    }
}

void TJahrgang::automatischeJahrgaenge()
{
    db::Query *q = Datenquelle();
    db::MemTable *katalog = zulJahrgaenge();
    // Rows are generated only into an empty query, so grade levels the school already has are not
    // added to or changed.
    if (!q || !q->isEmpty() || !katalog || !katalog->isActive() || !EigeneSchuleObj)
        return;
    Automatic = true;
    const QString krz = EigeneSchuleObj->SchulformKrz();
    const TSchulForm sf = EigeneSchuleObj->SF();
    for (; !katalog->eof(); katalog->next()) {
        const QString key = str(*katalog, "schluessel");
        // The catalogue covers several school forms; entries of other forms and entries without a
        // key are passed over.
        if (key.isEmpty() || str(*katalog, "schulform").compare(krz, Qt::CaseInsensitive) != 0)
            continue;
        if (!q->append())
            continue;
        set(*q, "ASDJahrgang", key);
        set(*q, "ASDBezeichnung", str(*katalog, "text"));
        set(*q, "InternKrz", key);
        // Stage by form and key: with sfGY "EF" becomes SII-1, "Q1" SII-2, "13" SII-3 and "08"
        // falls through to SI. Forms without a case leave it empty, and the field then keeps what
        // the new record already holds.
        QString stufe;
        switch (sf) {
        case sfG:
            stufe = QStringLiteral("Pr");
            break;
        case sfH:
        case sfR:
            stufe = QStringLiteral("SI");
            break;
        case sfGE:
        case sfGY:
            if (key == QLatin1String("11") || key == QLatin1String("EF"))
                stufe = QStringLiteral("SII-1");
            else if (key == QLatin1String("12") || key == QLatin1String("Q1"))
                stufe = QStringLiteral("SII-2");
            else if (key == QLatin1String("13") || key == QLatin1String("Q2"))
                stufe = QStringLiteral("SII-3");
            else
                stufe = QStringLiteral("SI");
            break;
        case sfBK:
            stufe = QStringLiteral("SII-BK");
            break;
        default:
            break;
        }
        if (!stufe.isEmpty())
            set(*q, "SekStufe", stufe);
        // A refused row is cancelled, so the query leaves insert state and the next catalogue
        // entry can be appended.
        if (!q->post())
            q->cancel();
    }
    // The catalogue is shared, and DoBeforePost reads its current row, so it must not be left at
    // the end.
    katalog->first();
    Automatic = false;
}

void TJahrgang::DoAfterOpen()
{
    kaoaListeSetzen();
    automatischeJahrgaenge();
}

void TJahrgang::DoNewRecord()
{
    // The base goes first, so the defaults set below have the last word.
    TBasisObjekt::DoNewRecord();
    db::Query *q = Datenquelle();
    if (!q)
        return;
    set(*q, "IstChronologisch", QStringLiteral("+"));
    switch (eigeneSF()) {
    case sfG:
        set(*q, "SekStufe", QStringLiteral("Pr"));
        break;
    case sfBK:
    case sfSB:
        set(*q, "SekStufe", QStringLiteral("SII-BK"));
        break;
    // For sfWB no stage is preset; the user has to choose one.
    case sfWB:
        break;
    default:
        set(*q, "SekStufe", QStringLiteral("SI"));
        break;
    }
}

void TJahrgang::DoBeforePost()
{
    db::Query *q = Datenquelle();
    db::MemTable *katalog = zulJahrgaenge();
    // Empty fields are filled from the row on which the catalogue currently stands, so the result
    // depends on its cursor. InternKrz, the required field, is thus filled before the base step
    // runs.
    if (q && katalog && katalog->isActive() && !katalog->isEmpty()) {
        if (str(*q, "ASDBezeichnung").isEmpty())
            set(*q, "ASDBezeichnung", str(*katalog, "text"));
        if (str(*q, "Spaltentitel").isEmpty())
            set(*q, "Spaltentitel", str(*katalog, "schluessel"));
        if (str(*q, "InternKrz").isEmpty())
            set(*q, "InternKrz", str(*katalog, "schluessel"));
        // When an existing row is changed, the description follows the chosen grade and replaces
        // even a filled one. The locate moves the catalogue cursor.
        if (q->state() == db::DatasetState::Edit &&
            katalog->locate(QStringLiteral("kuerzel"), str(*q, "ASDJahrgang")))
            set(*q, "ASDBezeichnung", str(*katalog, "text"));
    }
    TBasisObjekt::DoBeforePost();
}

void TJahrgang::gliederungPlatzhalterSetzen()
{
    const TSchulForm sf = eigeneSF();
    db::Query *q = Datenquelle();
    // In these three forms an empty branch stays empty; everywhere else "***" stands for it.
    if (sf == sfWB || sf == sfBK || sf == sfSB || !q || !q->isActive())
        return;
    for (q->first(); !q->eof(); q->next()) {
        if (!str(*q, "SGL").isEmpty())
            continue;
        if (q->edit()) {
            set(*q, "SGL", QStringLiteral("***"));
            if (!q->post())
                q->cancel();
        }
    }
    q->first();
}

void TJahrgang::Bearbeiten()
{
    // The placeholders come before the reading, so the form gets rows that already carry them. The
    // second reading picks up what the form changed.
    gliederungPlatzhalterSetzen();
    Lese_Sichtbare_Daten();
    if (const auto &form = SchoolHooks().jahrgaengeBearbeiten)
        form(*this);
    Lese_Sichtbare_Daten();
}

void TJahrgang::OnBeforeEdit()
{
    if (const auto &page = SchoolHooks().ersteSchuelerSeiteZeigen)
        page();
    // The filter goes off before the placeholders are set, so that hidden grade levels get theirs
    // too.
    if (db::Query *q = Datenquelle())
        q->setFiltered(false);
    gliederungPlatzhalterSetzen();
    Lese_Alle_Daten();
}

void TJahrgang::OnAfterEdit()
{
    // Undoes OnBeforeEdit first: the visible rows are read and the filter is on again before the
    // dependent lists are rebuilt. The lookup callback gets the query itself, which may be null.
    Lese_Sichtbare_Daten();
    db::Query *q = Datenquelle();
    if (q)
        q->setFiltered(true);
    const TSchoolHooks &hooks = SchoolHooks();
    if (hooks.lookupListenAktualisieren)
        hooks.lookupListenAktualisieren(q);
    if (EigeneSchuleObj)
        EigeneSchuleObj->SekStufenAktualisieren();
    if (hooks.abschnittsListenFuellen)
        hooks.abschnittsListenFuellen();
    if (hooks.schuelerListeNeuLesen)
        hooks.schuelerListeNeuLesen();
}

// ---------------------------------------------------------------- branches

TSchulgliederung::TSchulgliederung(db::Query *query) : TBasisObjekt(query) {}

void TSchulgliederung::Einrichten()
{
    setTabellenname(QStringLiteral("EigeneSchule_Schulformen"));
    SortierFelder() = QStringList{QStringLiteral("SGL;SGL")};
    RequiredFields = QStringLiteral("SGL");
}

void TSchulgliederung::DoAfterOpen()
{
    // Cleared before the query is checked, so a missing query leaves empty lists and not old ones.
    FGliederungen.clear();
    FSchulformen.clear();
    db::Query *q = Datenquelle();
    if (!q)
        return;
    QStringList list;
    db::Field *sgl = q->findField(QStringLiteral("SGL"));
    // Reads by row number without moving the cursor. Branches A01 and B02 give 'A01','B02', ready
    // for an SQL "in" list.
    const int n = q->recordCount();
    for (int row = 0; sgl && row < n; ++row)
        list << QLatin1Char('\'') + q->rowValue(row, sgl->index()).toString() + QLatin1Char('\'');
    FGliederungen = list.join(QLatin1Char(','));
    FSchulformen = FGliederungen;
    q->first();
}

void TSchulgliederung::DoBeforePost()
{
    db::Query *q = Datenquelle();
    if (q) {
        QString krz = EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString();
        // One-letter forms are padded to two characters, so the branch starts at the third: "G"
        // with "A01" gives "G A01", "GE" gives "GEA01".
        if (krz.size() == 1)
            krz += QLatin1Char(' ');
        set(*q, "SF_SGL", krz + str(*q, "SGL"));
        db::MemTable *katalog = rest::DM_REST ? rest::DM_REST->mtblASDSchulgl : nullptr;
        // The texts come from the current catalogue row, which has to stand on the chosen branch
        // when the row is posted.
        if (katalog && katalog->isActive() && !katalog->isEmpty()) {
            set(*q, "Schulform2", str(*katalog, "Beschreibung2").trimmed());
            set(*q, "Schulform", str(*katalog, "text").trimmed());
            // A null bkIndex leaves the stored BKIndex as it is and does not turn it into 0.
            if (db::Field *bk = katalog->findField(QStringLiteral("bkIndex")); bk && !bk->isNull())
                set(*q, "BKIndex", bk->asInteger());
        }
    }
    TBasisObjekt::DoBeforePost();
}

void TSchulgliederung::DoAfterDelete()
{
    // Reopening runs DoAfterOpen again, which takes the deleted branch out of both lists.
    if (db::Query *q = Datenquelle()) {
        q->close();
        q->open();
    }
}

// ---------------------------------------------------------------- learning platforms

TLernplattform::TLernplattform(db::Query *query) : TBasisObjekt(query) {}

void TLernplattform::DoBeforePost()
{
    TBasisObjekt::DoBeforePost();
    // Remembered here because after the post the row no longer counts as new.
    m_neu = FStateBeforePost == db::DatasetState::Insert;
}

void TLernplattform::DoAfterPost()
{
    TBasisObjekt::DoAfterPost();
    if (!m_neu)
        return;
    // Reset before the question, so that a further post does not ask again.
    m_neu = false;
    db::Query *q = Datenquelle();
    if (util::MessageDialog(
            QStringLiteral(
                "Wollen Sie nun die Zustimmung zur Nutzung der Lernplattform bei allem aktiven "
                "Schülerinnen, Schülern und Lehrkräften eintragen?\r\nSie können das später aber auch "
                "über den Gruppenprozess \"Einwilligungen zu Lernplattformen\" nachholen."),
            util::mtConfirmation, util::mbYesNo) == util::mrYes) {
        if (const auto &dialog = SchoolHooks().lernplattformEinwilligungen; dialog && q)
            dialog(str(*q, "ID").toInt(), q->connection());
    }
}

void TLernplattform::DoBeforeDelete()
{
    TBasisObjekt::DoBeforeDelete();
    QVariant id;
    // Opens the bracket that DoAfterDelete closes and fetches the ID of the row. Without a
    // connection none of the statements runs.
    db::Connection *c = m_loeschung.Oeffnen(Datenquelle(), id);
    // Left behind, the accounts would name a platform that is no more (a row without an ID,
    // never stored, has none).
    for (const char *sql : {"delete from SchuelerLernplattform where LernplattformID=?",
                            "delete from LehrerLernplattform where LernplattformID=?",
                            "delete from CredentialsLernplattformen where LernplattformID=?"})
        if (c && !c->execute(QString::fromLatin1(sql), {id})) {
            // Fetched before the rollback, which could replace the connection's last error.
            const QString fehler = c->lastErrorText();
            m_loeschung.Verwerfen();
            util::MessageDialog(
                QStringLiteral("Die Lernplattform konnte nicht gelöscht werden: %1").arg(fehler),
                util::mtError, util::mbOK);
            silentStop();
        }
}

void TLernplattform::DoAfterDelete()
{
    TBasisObjekt::DoAfterDelete();
    if (m_loeschung.Schliessen())
        return;
    util::MessageDialog(QStringLiteral("Die Lernplattform konnte nicht gelöscht werden: %1")
                            .arg(Datenquelle() && Datenquelle()->connection()
                                     ? Datenquelle()->connection()->lastErrorText()
                                     : QString()),
                        util::mtError, util::mbOK);
    // The row has already left the query although its deletion did not succeed, so the data is
    // read again to show what is stored.
    RefreshDatenQuelle();
}

// ---------------------------------------------------------------- unit operations

QString SekStufeVonJahrgang(int jahrgangId, int jahrgangNr)
{
    db::Query *q = JahrgangObj ? JahrgangObj->Datenquelle() : nullptr;
    if (!q || !q->isActive() || !q->locate(QStringLiteral("ID"), jahrgangId))
        return QString();
    const QString stufe = str(*q, "SekStufe");
    // A non-chronological grade without a stage borrows that of the statistical grade: jahrgangNr
    // 7 looks for "07". If there is none, SI applies. The search moves the cursor a second time.
    if (str(*q, "IstChronologisch") != QLatin1String("+") && stufe.isEmpty()) {
        const QString asd = QStringLiteral("%1").arg(jahrgangNr, 2, 10, QLatin1Char('0'));
        if (q->locate(QStringLiteral("ASDJahrgang"), asd))
            return str(*q, "SekStufe").toUpper();
        return QStringLiteral("SI");
    }
    // Upper case and at most five characters: "Pr" becomes "PR", "SII-1a" and "SII-1b" both become
    // "SII-1", and "SII-BK" becomes "SII-B".
    return stufe.toUpper().left(5);
}

int BKIndexVonGliederung(const QString &gliederung, const QString &schulform)
{
    if (!rest::DM_REST)
        return 0;
    db::MemTable *katalog = rest::DM_REST->mtblASDSchulgl;
    if (!katalog->isActive())
        return 0;
    // Narrowed first, so that the hit belongs to this school form.
    rest::DM_REST->FilterGliederungen(schulform);
    int result = 0;
    if (katalog->locate(QStringLiteral("kuerzel"), gliederung)) {
        db::Field *bk = katalog->findField(QStringLiteral("bkIndex"));
        result = bk ? bk->asInteger() : 0;
    }
    // The catalogue is shared with TSchulgliederung, so the filter is lifted after a miss as well;
    // bkIndex has been read by then.
    rest::DM_REST->FilterGliederungen(QString());
    return result;
}
