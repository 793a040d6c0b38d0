/*
 * Keeps the course query filtered and sorted, computes its display fields, and carries course
 * changes and deletions over to dependent tables. SetzeFilter picks IDs from FKursDaten, a short
 * list in memory that kursDatenLaden reads when the term changes, and reopens the query with them.
 * On an edit, DoBeforePost collects the changed fields and DoAfterPost offers to write them to
 * SchuelerLeistungsdaten; on an insert, DoAfterPost applies the stored filter again. Deleting one
 * course spans DoBeforeDelete and DoAfterDelete through m_loeschTransaktion, while
 * AusgewaehlTeloeschen works through a list of IDs with its own statements.
 */
#include "masterdata/kurs.h"

#include <QApplication>
#include <QGuiApplication>
#include <charconv>
#include <memory>

#include "core/datamodule/datenmodulabfragen.h"
#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasetutils.h"
#include "core/db/field.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "masterdata/katalogobjekthilfen.h"

TESSIL_KATALOG_KLASSE(TKurs);

namespace {

using db::Field;

// After the first set-up the course object shows the courses of the current term.
[[maybe_unused]] const bool kursEinrichtung =
    KatalogEinrichtungRegistrieren(QStringLiteral("TKurs"), [](TBasisObjekt &objekt) {
        // The cast relies on the registration name: the set-up under "TKurs" must be called with a
        // TKurs object.
        auto &kurs = static_cast<TKurs &>(objekt);
        if (db::Query *lookup = DatenmodulAbfrage(QStringLiteral("qryLookupKurse")))
            kurs.setLookupDatenquelle(lookup);
        kurs.FilterAus();
    });

const char *const kKursCalcFelder[] = {"AlleJahrgaenge", "AnzeigeText", "FachKrz", "Lehrkraft"};

// ",n," in one allocation (made for every course when the list is read).
QString kuListenEintrag(int n)
{
    // Room for the longest int: 11 characters with sign plus two commas make 13 of the 16. The end
    // passed to to_chars keeps one place free for the closing comma.
    char text[16];
    text[0] = ',';
    char *ende = std::to_chars(text + 1, text + sizeof text - 1, n).ptr;
    *ende = ',';
    return QString::fromLatin1(text, ende + 1 - text);
}

// ",a,b," for a grade-level ID and list; "-1" without grade level.
QString kuJahrgangText(const QVariant &jahrgangID, const QString &jahrgaenge)
{
    // An ID of 0 counts as no grade level, like NULL.
    const bool ohneID = db::isNullValue(jahrgangID) || jahrgangID.toInt() == 0;
    const QString liste = jahrgaenge.trimmed();
    if (ohneID && liste.isEmpty())
        return QStringLiteral("-1");
    const QString id = ohneID ? QString() : kuListenEintrag(jahrgangID.toInt());
    if (liste.isEmpty())
        return id;
    // The commas at both ends let a search for ",5," hit grade level 5 but not 15. ID 5 with list
    // "7,8" becomes ",5,7,8,"; with list "5,7" it stays ",5,7," because the ID is already in it.
    QString text = QLatin1Char(',') + liste + QLatin1Char(',');
    if (!ohneID && !text.contains(id))
        text = QLatin1Char(',') + QString::number(jahrgangID.toInt()) + text;
    return text;
}

QString kuFeldText(db::Dataset &ds, const char *name)
{
    Field *f = ds.findField(QLatin1String(name));
    return f ? f->asString() : QString();
}

QVariant kuFeldWert(db::Dataset &ds, const char *name)
{
    Field *f = ds.findField(QLatin1String(name));
    return f ? f->value() : QVariant();
}

// Tells whether a field differs from its value before the edit. A change between NULL and a value
// counts even if both read as empty text; two NULLs are equal; otherwise the texts are compared. A
// missing field counts as unchanged.
bool kuGeaendert(Field *f)
{
    if (!f)
        return false;
    const QVariant alt = f->oldValue();
    const QVariant neu = f->value();
    if (db::isNullValue(alt) != db::isNullValue(neu))
        return true;
    return !db::isNullValue(alt) && alt.toString() != neu.toString();
}

} // namespace

TKurs *KursObjekt()
{
    return KatalogObjektAls<TKurs>(QStringLiteral("KursObjekt"));
}

TKurs::TKurs(db::Query *query) : TBasisObjekt(query)
{
    db::Query *q = Datenquelle();
    // The module's queries join their table's columns to fields added before the first open.
    if (auto *dmq = dynamic_cast<TDMQuery *>(q); dmq && !dmq->isActive()) {
        // The check by name keeps a field from being added twice when a further TKurs is made on
        // the same query.
        for (const char *name : kKursCalcFelder)
            if (!dmq->findField(QLatin1String(name)))
                dmq->addField(QLatin1String(name), db::FieldType::WideMemo, 0, db::FieldKind::Calculated);
    }
    // The courses' texts and lookups wait for their first read: the list opens at sign-in and with
    // every filter, and is seldom shown whole.
    if (q)
        q->setCalcOnRead(true);
    ResetCalcFields();
}

TKurs::~TKurs()
{
    // The handler set by ResetCalcFields captures this object, so it must go before the object
    // does; a query that lives on would otherwise call into freed memory.
    if (db::Query *q = Datenquelle())
        q->onCalcFields = {};
}

void TKurs::ResetCalcFields()
{
    if (db::Query *q = Datenquelle())
        q->onCalcFields = [this](db::Dataset &ds) { felderBerechnen(ds); };
}

void TKurs::setLookupDatenquelle(db::Query *query)
{
    // A null query is stored too and switches the lookup off: OnAfterEdit and NeuSortieren test
    // the pointer before they use it.
    FLookupDatenquelle = query;
    if (!query)
        return;
    query->close();
    query->setSql(QStringLiteral("select ID, KurzBez from Kurse order by ID"));
    query->open();
}

void TKurs::kursDatenLaden()
{
    // The list is emptied before the checks, so without an open connection, or when the select
    // fails, it stays empty and SetzeFilter finds no course instead of those of another term.
    FKursDaten.clear();
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    if (!c || !c->isOpen())
        return;
    ++FLadevorgaenge;
    // The courses of the filtered term, the only ones the filter takes (the list is read anew when
    // the term changes); all courses when no term is filtered.
    // Read as a plain result: the list is only a few numbers and texts per course.
    const QString spalten = QStringLiteral(
        "select ID, Schuljahresabschnitts_ID, Jahrgang_ID, Fach_ID, Jahrgaenge, KursartAllg from Kurse");
    db::ResultSet liste;
    const bool ok =
        FFilterSJA_ID < 1
            ? c->select(spalten + QStringLiteral(" order by ID desc"), liste)
            : c->select(spalten + QStringLiteral(" where Schuljahresabschnitts_ID=? order by ID desc"), liste,
                        {FFilterSJA_ID});
    if (!ok)
        return;
    FKursDaten.reserve(size_t(liste.rows.size()));
    for (const QVariantList &zeile : std::as_const(liste.rows)) {
        TKursRec r;
        r.ID = zeile.value(0).toInt();
        r.SJA_ID = zeile.value(1).toInt();
        // ID and list are merged into one comma text here, once per load, so that SetzeFilter
        // needs just a text search per grade level.
        r.Jahrgaenge = kuJahrgangText(zeile.value(2), zeile.value(4).toString());
        r.Fach_ID = zeile.value(3).toInt();
        r.Kursart = zeile.value(5).toString();
        FKursDaten.push_back(std::move(r));
    }
}

void TKurs::SetzeFilter(int SJA_ID, const QString &Jahrgang_IDs, const QString &Faecher_IDs,
                        const QString &Kursart)
{
    // The same filter again costs nothing. A caller that needs a fresh read has to reset
    // FKursFilterDef.gesetzt first, as DoAfterPost does.
    if (FKursFilterDef.gesetzt && FKursFilterDef.SJA_ID == SJA_ID && FKursFilterDef.JG_IDS == Jahrgang_IDs &&
        FKursFilterDef.Fach_IDs == Faecher_IDs && FKursFilterDef.KursArt == Kursart)
        return;
    FKursFilterDef = {SJA_ID, Jahrgang_IDs, Faecher_IDs, Kursart, true};
    db::Query *q = Datenquelle();
    if (!q)
        return;
    q->disableControls();
    // The sort order is the explicit one if set, else the part before the first semicolon of the
    // chosen SortierFelder entry ("A;B" gives A), else the column Sortierung. It goes into the SQL
    // text as it is, so it must be a valid order by expression; "$" signs are taken out.
    QString order = Sortierung();
    if (order.isEmpty() && SortierArt() >= 0 && SortierArt() < SortierFelder().size())
        order = SortierFelder().at(SortierArt()).section(QLatin1Char(';'), 0, 0);
    order.remove(QLatin1Char('$'));
    if (order.isEmpty())
        order = QStringLiteral("Sortierung");
    slIDs.clear();
    FFilterSJA_ID = SJA_ID;
    FFilterFaecher_IDs = Faecher_IDs.trimmed();
    // A leading "$" asks for courses without grade level as well. "$5,7" sets the flag and leaves
    // "5,7" as the filter; "$" alone leaves an empty filter with the flag set.
    FZeigeOhneJahrgang = Jahrgang_IDs.startsWith(QLatin1Char('$'));
    FFilterJahrgang_IDs = FZeigeOhneJahrgang ? Jahrgang_IDs.mid(1) : Jahrgang_IDs;
    FFilterJahrgang_IDs = FFilterJahrgang_IDs.trimmed();
    FFilterKursart = Kursart;
    // The list is read anew for another term; a change of grade level, subject or course kind
    // works on the courses already in memory.
    if (FFilterSJA_ID != FAltFilterSJA_ID) {
        FAltFilterSJA_ID = FFilterSJA_ID;
        kursDatenLaden();
    }
    const QString faecher = QLatin1Char(',') + FFilterFaecher_IDs + QLatin1Char(',');
    // An empty subject filter lets each subject pass. The enclosing commas keep subject 1 from
    // matching "11,12".
    auto fachPasst = [&](const TKursRec &r) {
        return FFilterFaecher_IDs.isEmpty() || faecher.contains(QStringLiteral(",%1,").arg(r.Fach_ID));
    };
    QStringList jahrgaenge; // as ",ID," for the search in a course's list
    for (const QString &s : FFilterJahrgang_IDs.split(QLatin1Char(','), Qt::SkipEmptyParts))
        jahrgaenge.append(QLatin1Char(',') + s.trimmed() + QLatin1Char(','));
    for (const TKursRec &r : FKursDaten) {
        // A term below 1 means no restriction, in line with kursDatenLaden, which then reads the
        // courses of all terms.
        if (SJA_ID >= 1 && r.SJA_ID != SJA_ID)
            continue;
        const bool ohneJahrgang = r.Jahrgaenge == QLatin1String("-1");
        bool nehmen = false;
        if (FFilterJahrgang_IDs.isEmpty()) {
            nehmen = (!ohneJahrgang || FZeigeOhneJahrgang) && fachPasst(r);
        } else if (FFilterJahrgang_IDs == QLatin1String("-1")) {
            // The filter "-1" asks for just the courses without grade level; the subject and
            // course kind filters are not applied to it.
            nehmen = ohneJahrgang;
        } else {
            nehmen = true;
            // A course must contain each of the filtered grade levels, not just one: with "5,7" a
            // course ",5,7,8," passes and ",5," does not. Courses without grade level skip this
            // test and depend on the "$" flag below.
            for (const QString &jg : std::as_const(jahrgaenge))
                if (!ohneJahrgang && !r.Jahrgaenge.contains(jg))
                    nehmen = false;
            nehmen = nehmen && fachPasst(r) && (FFilterKursart.isEmpty() || r.Kursart == FFilterKursart) &&
                     (!ohneJahrgang || FZeigeOhneJahrgang);
        }
        if (nehmen)
            slIDs.append(QString::number(r.ID));
    }
    // The count is taken before the placeholder goes in, so it is 0 for an empty result. The "-1"
    // keeps the ID list from being empty, which would make "in ()", a syntax error in many
    // databases.
    FAnzahl = int(slIDs.size());
    if (slIDs.isEmpty())
        slIDs.append(QStringLiteral("-1"));
    // The IDs are the integers of the list in memory; above 999 an unrestricted read stays
    // within the limits of SQL ID lists.
    const QString sql = slIDs.size() > 999
                            ? QStringLiteral("select * from Kurse order by %1").arg(order)
                            : QStringLiteral("select * from Kurse where ID in (%1) order by %2")
                                  .arg(slIDs.join(QLatin1Char(',')), order);
    q->close();
    q->setSql(sql);
    q->open();
    q->enableControls();
}

void TKurs::FilterAus()
{
    // This still filters: by the current term, and through the empty grade-level text without "$"
    // it leaves out courses that have no grade level. Without a school object the term is 0, which
    // means all terms.
    SetzeFilter(EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0, QString(), QString(), QString());
}

QString TKurs::alleJahrgaenge(const QVariant &jahrgangID, const QString &jahrgaenge)
{
    // The grade-level names are read at the first call and kept, since this runs for each
    // calculated course. slJahrgang_IDs and slJahrgaenge run in parallel: the same index holds ID
    // and name.
    if (!FJahrgaengeGeladen) {
        FJahrgaengeGeladen = true;
        db::Query *q = Datenquelle();
        if (q && q->connection()) {
            auto jg = NewReadOnlyQuery(q->connection());
            jg->setSql(QStringLiteral("select ID, InternKrz from EigeneSchule_Jahrgaenge order by ID"));
            if (jg->open())
                for (jg->first(); !jg->eof(); jg->next()) {
                    slJahrgang_IDs.append(jg->fieldByName(QStringLiteral("ID"))->asString());
                    slJahrgaenge.append(jg->fieldByName(QStringLiteral("InternKrz"))->asString());
                }
        }
    }
    const QString text = kuJahrgangText(jahrgangID, jahrgaenge);
    if (text == QLatin1String("-1"))
        return {};
    QStringList namen;
    for (const QString &id : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // An ID not found in EigeneSchule_Jahrgaenge is left out of the text, so the result can
        // have fewer names than the course has grade levels.
        const qsizetype i = slJahrgang_IDs.indexOf(id.trimmed());
        if (i >= 0)
            namen.append(slJahrgaenge.at(i));
    }
    return namen.join(QLatin1Char(','));
}

void TKurs::felderBerechnen(db::Dataset &ds)
{
    const QString jg = alleJahrgaenge(kuFeldWert(ds, "Jahrgang_ID"), kuFeldText(ds, "Jahrgaenge"));
    if (Field *f = ds.findField(QStringLiteral("AlleJahrgaenge")); f && !jg.isEmpty())
        f->setValue(jg);
    // A course "M1" with the grade levels "05" and "06" shows as "M1 (Jg. 05,06)"; without a named
    // grade level just "M1".
    if (Field *f = ds.findField(QStringLiteral("AnzeigeText"))) {
        QString text = kuFeldText(ds, "KurzBez");
        if (!jg.isEmpty())
            text += QStringLiteral(" (Jg. ") + jg + QLatin1Char(')');
        f->setValue(text);
    }
    // The lookups use the subject and teacher queries only when these are already open; computing
    // a field does not open them.
    if (db::Query *faecher = DatenmodulAbfrage(QStringLiteral("qryAlleFaecher"));
        faecher && faecher->isActive())
        GetLookupResult(&ds, QStringLiteral("FachKrz"), QStringLiteral("Fach_ID"), faecher,
                        QStringLiteral("ID"), QStringLiteral("FachKrz"), 0);
    if (DM1 && DM1->qryAlleLehrer && DM1->qryAlleLehrer->isActive())
        GetLookupResult(&ds, QStringLiteral("Lehrkraft"), QStringLiteral("Lehrer_ID"), DM1->qryAlleLehrer,
                        QStringLiteral("ID"), QStringLiteral("NachVorname"), 0);
}

void TKurs::DoBeforePost()
{
    TBasisObjekt::DoBeforePost();
    db::Query *q = Datenquelle();
    Field *jg = q->findField(QStringLiteral("Jahrgang_ID"));
    Field *asd = q->findField(QStringLiteral("ASDJahrgang"));
    // Jahrgang_ID leads: ASDJahrgang is derived from it, and a set ID empties the list Jahrgaenge,
    // so a stored course has either one grade level or a list. Without an ID the list is kept and
    // ASDJahrgang becomes NULL.
    if (jg && asd) {
        if (jg->isNull()) {
            asd->clear();
        } else {
            asd->setValue(JahrgangObj ? JahrgangObj->ASDJahrgangAusID(jg->asInteger()) : QString());
            if (Field *liste = q->findField(QStringLiteral("Jahrgaenge")))
                liste->clear();
        }
    }
    if (Field *f = q->findField(QStringLiteral("Fortschreibungsart")); f && f->asString().isEmpty())
        f->setValue(QStringLiteral("N"));
    Field *wstd = q->findField(QStringLiteral("WochenStd"));
    if (Field *kl = q->findField(QStringLiteral("WochenstdKL")); kl && wstd && kl->isNull())
        kl->setValue(wstd->value());
    // Leftovers of an earlier post that did not reach DoAfterPost must not be offered with this
    // one.
    FModFlds.clear();
    FModKursart.clear();
    if (FStateBeforePost == db::DatasetState::Edit) {
        // Pairs a course field with its column in SchuelerLeistungsdaten, whose name can differ:
        // WochenStd goes to Wochenstunden. A field emptied by the user is remembered as an invalid
        // QVariant, to be bound as NULL.
        auto merken = [&](const char *kursFeld, const char *spalte) {
            Field *f = q->findField(QLatin1String(kursFeld));
            if (kuGeaendert(f))
                FModFlds.emplace_back(QLatin1String(spalte), f->isNull() ? QVariant() : f->value());
        };
        merken("WochenStd", "Wochenstunden");
        merken("Lehrer_ID", "Fachlehrer_ID");
        merken("Fach_ID", "Fach_ID");
        merken("SchulNr", "SchulNr");
        Field *art = q->findField(QStringLiteral("KursartAllg"));
        // FModKursart has three states: empty means nothing to pass on, the text "NULL" marks a
        // cleared kind, any other text is the new kind. A change to LK, GK or DK stays empty here,
        // so the students' Kursart is not overwritten with these general kinds.
        if (kuGeaendert(art)) {
            const QString neu = art->asString();
            if (neu.isEmpty())
                FModKursart = QStringLiteral("NULL");
            else if (neu != QLatin1String("LK") && neu != QLatin1String("GK") && neu != QLatin1String("DK"))
                FModKursart = neu;
        }
    }
    FNeu = FStateBeforePost == db::DatasetState::Insert;
}

void TKurs::DoAfterPost()
{
    TBasisObjekt::DoAfterPost();
    db::Query *q = Datenquelle();
    if (FNeu) {
        FNeu = false;
        FModFlds.clear();
        FModKursart.clear();
        // While the controls are disabled the list is not read again; the new course is stored,
        // but the filter is not applied anew here.
        if (q->controlsDisabled())
            return;
        // The new course joins the list: the same filter again, read anew.
        EinlesenNeuErzwingen();
        // The filter is passed from a copy because SetzeFilter takes its texts by reference and
        // overwrites FKursFilterDef. Clearing gesetzt gets past its early exit for an unchanged
        // filter.
        const TKursFilterDef def = FKursFilterDef;
        FKursFilterDef.gesetzt = false;
        SetzeFilter(def.SJA_ID, def.JG_IDS, def.Fach_IDs, def.KursArt);
        return;
    }
    // The members are taken over and emptied before the question, so answering No leaves nothing
    // behind for the next post. The course itself is already stored at this point; the answer
    // decides about the students' rows alone.
    const auto felder = std::move(FModFlds);
    const QString kursart = FModKursart;
    FModFlds.clear();
    FModKursart.clear();
    if (felder.empty() && kursart.isEmpty())
        return;
    if (util::MessageDialog(QStringLiteral("Änderung in Schüler-Leistungsdaten übernehmen?"),
                            util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return;
    const QVariant id = q->fieldByName(QStringLiteral("ID"))->value();
    db::Connection *c = q->connection();
    std::unique_ptr<db::Transaction> transaktion;
    // A transaction is opened here only if none is running; inside an outer one, commit and
    // rollback are left to its owner.
    if (c && !c->inTransaction())
        transaktion = std::make_unique<db::Transaction>(*c);
    bool ok = true;
    // Only column names of the program enter the text; every value is bound.
    if (!felder.empty()) {
        // Columns and values are appended in the same pass, so their order matches; the course ID
        // follows last for the where clause. Changed hours and teacher give
        // "Wochenstunden=?,Fachlehrer_ID=?" with {hours, teacher, ID}.
        QStringList zuweisungen;
        QVariantList werte;
        for (const auto &[spalte, wert] : felder) {
            zuweisungen.append(spalte + QStringLiteral("=?"));
            werte.append(wert);
        }
        werte.append(id);
        ok = execute(QStringLiteral("update SchuelerLeistungsdaten set %1 where Kurs_ID=?")
                         .arg(zuweisungen.join(QLatin1Char(','))),
                     werte);
    }
    // Kursart and KursartAllg are written together: both NULL, or the new kind with the general
    // kind that LKGKVonKursart derives from it.
    if (ok && kursart == QLatin1String("NULL"))
        ok = execute(QStringLiteral(
                         "update SchuelerLeistungsdaten set Kursart=NULL, KursartAllg=NULL where Kurs_ID=?"),
                     {id});
    else if (ok && !kursart.isEmpty())
        ok = execute(
            QStringLiteral("update SchuelerLeistungsdaten set Kursart=?, KursartAllg=? where Kurs_ID=?"),
            {kursart, LKGKVonKursart(kursart), id});
    if (!ok) {
        transaktion.reset(); // rolled back: the grade rows stay as they were
        util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
        return;
    }
    if (transaktion)
        transaktion->commit();
}

void TKurs::DoBeforeDelete()
{
    db::Query *q = Datenquelle();
    Field *id = q->findField(QStringLiteral("ID"));
    if (!id || id->isNull())
        return;
    // The course's teachers, members and combinations and the course go together or not at all.
    if (!masterdata::TransaktionBeginnen(q, m_loeschTransaktion))
        return;
    // A combination can name the course in Kurs1_ID or in Kurs2_ID, hence two statements for the
    // same table.
    for (const char *sql : {"delete from KursLehrer where Kurs_ID=?", "delete from Kurs_Schueler where Kurs_ID=?",
                            "delete from KursKombinationen where Kurs1_ID=?",
                            "delete from KursKombinationen where Kurs2_ID=?"})
        if (!execute(QString::fromLatin1(sql), {id->value()})) {
            m_loeschTransaktion.reset();
            util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
            silentStop();
        }
    masterdata::TransaktionNachLoeschenAbschliessen(m_loeschTransaktion);
}

void TKurs::DoAfterDelete()
{
    masterdata::LoeschenAbschliessen(*this, m_loeschTransaktion);
}

void TKurs::OnBeforeEdit()
{
    // Fills WochenstdKL for all courses that lack it, not just for the one being edited.
    // DoBeforePost applies the same default to the row being stored.
    execute(QStringLiteral(
                "update Kurse set WochenstdKL=WochenStd where WochenstdKL is null and WochenStd is not "
                "null"),
            {});
}

void TKurs::OnAfterEdit()
{
    // The lookup list holds its own copy of KurzBez, so it has to be read again to show a renamed
    // course.
    if (FLookupDatenquelle) {
        FLookupDatenquelle->close();
        FLookupDatenquelle->open();
        masterdata::LookupListenAktualisieren(FLookupDatenquelle);
    }
}

void TKurs::NeuSortieren(int SJA_ID)
{
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY;
    // Three school forms sort their courses by the subject column SortierungS2, the others by
    // Sortierung. Without a school object sfGY applies, and so Sortierung.
    const bool s2 = sf == sfWB || sf == sfBK || sf == sfSB;
    // Takes the order from the course's subject; if the subject is not in EigeneSchule_Faecher the
    // subquery yields NULL. Courses without Jahrgang_ID are skipped and keep their value, in this
    // statement and the next.
    execute(QStringLiteral("update Kurse set Sortierung=(select F.%1 from EigeneSchule_Faecher F where "
                           "F.ID=Kurse.Fach_ID) where Kurse.Schuljahresabschnitts_ID=? and Kurse.Jahrgang_ID "
                           "is not null")
                .arg(s2 ? QStringLiteral("SortierungS2") : QStringLiteral("Sortierung")),
            {SJA_ID});
    // Brings ASDJahrgang in line with the grade-level table, the same derivation DoBeforePost
    // makes for a single course.
    execute(
        QStringLiteral("update Kurse set ASDJahrgang=(select J.ASDJahrgang from EigeneSchule_Jahrgaenge J "
                       "where J.ID=Kurse.Jahrgang_ID) where Kurse.Schuljahresabschnitts_ID=? and "
                       "Kurse.Jahrgang_ID is not null"),
        {SJA_ID});
    if (FLookupDatenquelle)
        QueryNeuLaden(FLookupDatenquelle);
}

bool TKurs::AusgewaehlTeloeschen(const QString &idList, int loeschArt, bool kursLoeschen)
{
    // An empty selection is a success with nothing to do; a missing connection is a failure.
    if (idList.trimmed().isEmpty())
        return true;
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    if (!c)
        return false;
    if (QGuiApplication::instance())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool allesOk = true;
    bool geloescht = false;
    QStringList fehler;
    for (const QString &teil : idList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool zahl = false;
        const qint64 id = teil.trimmed().toLongLong(&zahl);
        // An entry that is not a number is passed over and does not affect the result: "12,x,15"
        // handles the courses 12 and 15.
        if (!zahl)
            continue;
        // One course at a time: a failed one is rolled back whole and the next follows.
        std::unique_ptr<db::Transaction> transaktion;
        if (!c->inTransaction())
            transaktion = std::make_unique<db::Transaction>(*c);
        // The flag in loeschArt decides about the students' grade rows: they are deleted with the
        // course, or they stay and just lose their link to it.
        bool ok =
            (loeschArt & LoeschLeistungsdaten)
                ? execute(QStringLiteral("delete from SchuelerLeistungsdaten where Kurs_ID=?"), {id})
                : execute(QStringLiteral("update SchuelerLeistungsdaten set Kurs_ID=NULL where Kurs_ID=?"),
                          {id});
        // the course's member list follows its students' subject rows
        ok = ok && execute(QStringLiteral("delete from Kurs_Schueler where Kurs_ID=?"), {id});
        // The course row goes only when both the parameter and the flag ask for it. Otherwise the
        // course stays, with its teachers and combinations, but without members.
        const bool kurs = kursLoeschen && (loeschArt & LoeschKurs);
        if (ok && kurs)
            ok = execute(QStringLiteral("delete from KursLehrer where Kurs_ID=?"), {id}) &&
                 execute(QStringLiteral("delete from KursKombinationen where Kurs1_ID=?"), {id}) &&
                 execute(QStringLiteral("delete from KursKombinationen where Kurs2_ID=?"), {id}) &&
                 execute(QStringLiteral("delete from Kurse where ID=?"), {id});
        // A failed commit counts like a failed statement: the course is then reported and not
        // taken as deleted.
        if (ok && transaktion)
            ok = transaktion->commit();
        if (!ok) {
            allesOk = false;
            fehler.append(QStringLiteral("Kurs %1: %2").arg(id).arg(LastMessage()));
        } else if (kurs) {
            geloescht = true;
        }
        // Lets the window repaint between two courses. Other pending events run here too, so code
        // called from them can meet a half-processed list.
        if (QApplication::instance())
            QApplication::processEvents();
    }
    if (QGuiApplication::instance())
        QGuiApplication::restoreOverrideCursor();
    // The course query is read again only if a course row has gone; changes to grade rows or
    // members alone do not alter it.
    if (geloescht) {
        EinlesenNeuErzwingen();
        QueryNeuLaden(q);
    }
    // Errors are gathered and shown together after the loop, once the normal cursor is back, so
    // one message covers the whole selection.
    if (!fehler.isEmpty())
        util::ShowMessageList(fehler, QStringLiteral("Kurse löschen"));
    return allesOk;
}
