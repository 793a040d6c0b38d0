/*
 * Keeps the school's class rows and its vocational class rows, and the rules for filtering,
 * adding, posting, copying and deleting them. TSchulKlasse narrows its open dataset in memory to
 * one term; Filtern remembers that term, and new rows take it over. Deleting a class spans two
 * handlers, DoBeforeDelete and DoAfterDelete, which share m_loeschTransaktion. TFachKlasse narrows
 * its rows by rewriting the select and reopening the query instead. Both objects refresh the
 * lookup lists of their dataset once an editing session ends.
 */
#include "masterdata/schulklasse.h"

#include <QRegularExpression>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "core/util/textfunctions.h"
#include "masterdata/katalogobjekthilfen.h"
#include "masterdata/masterdatahooks.h"

TESSIL_KATALOG_KLASSE(TSchulKlasse);
TESSIL_KATALOG_KLASSE(TFachKlasse);

namespace {

using db::Field;

// After the first read the class object shows the visible classes of the current term (the class
// leaders were read when it was made, just before).
[[maybe_unused]] const bool schulKlasseEinrichtung =
    KatalogEinrichtungRegistrieren(QStringLiteral("TSchulKlasse"), [](TBasisObjekt &objekt) {
        auto &klassen = static_cast<TSchulKlasse &>(objekt);
        // Without an own school object the filter is set to term 0, the same value FSJA_ID starts
        // with.
        klassen.Filtern(EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0, 0, true);
    });

// Refreshes the lookup lists with the bound controls switched off. The exception is swallowed here
// so that enableControls is reached in either case; otherwise the controls would stay cut off from
// the dataset.
void skLookupsAktualisieren(db::Query *q)
{
    if (!q)
        return;
    q->disableControls();
    try {
        masterdata::LookupListenAktualisieren(q);
    } catch (...) {
        // A list that cannot be refreshed shows its old entries.
    }
    q->enableControls();
}

} // namespace

TSchulKlasse *KlassenObjekt()
{
    return KatalogObjektAls<TSchulKlasse>(QStringLiteral("KlassenObjekt"));
}

TFachKlasse *FachklasseObjekt()
{
    return KatalogObjektAls<TFachKlasse>(QStringLiteral("FachklasseObjekt"));
}

// ---------------------------------------------------------------- TSchulKlasse

TSchulKlasse::TSchulKlasse(db::Query *query) : TBasisObjekt(query)
{
    KlassenleitungenErmitteln();
}

// Builds two parallel lists: position i in FKlassenIDs belongs to position i in FKlassenLeitung,
// so both must be cleared and filled together. They are a snapshot; in this class only the
// constructor takes it, so changed class teachers show after another call. With a closed
// connection or a failed query both lists stay empty.
void TSchulKlasse::KlassenleitungenErmitteln()
{
    FKlassenIDs.clear();
    FKlassenLeitung.clear();
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    if (!c || !c->isOpen())
        return;
    db::Query leitung(c);
    // Reihenfolge=1 picks the first teacher of a class. A class without such an entry gets no row
    // here, and KlassenLeitung then answers with an empty string.
    leitung.setSql(
        QStringLiteral("select KL.Klassen_ID, L.Vorname, L.Nachname from K_Lehrer L, KlassenLehrer KL "
                       "where KL.Lehrer_ID=L.ID and KL.Reihenfolge=1 order by KL.Klassen_ID"));
    if (!leitung.open())
        return;
    for (leitung.first(); !leitung.eof(); leitung.next()) {
        FKlassenIDs.append(QString::number(leitung.findField(QStringLiteral("Klassen_ID"))->asLargeInt()));
        FKlassenLeitung.append(leitung.findField(QStringLiteral("Nachname"))->asString() +
                               QStringLiteral(", ") +
                               leitung.findField(QStringLiteral("Vorname"))->asString());
    }
}

QString TSchulKlasse::KlassenLeitung(int Klassen_ID) const
{
    // The IDs are stored as decimal text, so the number is converted the same way before the
    // search. If a class had two first teachers, the earlier row would win.
    const qsizetype i = FKlassenIDs.indexOf(QString::number(Klassen_ID));
    return i >= 0 ? FKlassenLeitung.at(i) : QString();
}

void TSchulKlasse::Filtern(int SJA_ID, int JG_ID, bool NurSichtbar)
{
    // Stored before the dataset check, because DoNewRecord writes this term into new rows.
    FSJA_ID = SJA_ID;
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // A filter on the rows in memory; the numbers come from the program.
    QString filter = QStringLiteral("Schuljahresabschnitts_ID=%1").arg(SJA_ID);
    // Grade level 0 means no restriction. For example, Filtern(12, 3, true) gives
    // "Schuljahresabschnitts_ID=12 and Jahrgang_ID=3 and Sichtbar='+'", and Filtern(12, 0, false)
    // just the first condition.
    if (JG_ID != 0)
        filter += QStringLiteral(" and Jahrgang_ID=%1").arg(JG_ID);
    if (NurSichtbar)
        filter += QStringLiteral(" and Sichtbar='+'");
    // The same filter already in force is left alone, which spares the dataset a needless round of
    // filtering.
    if (q->isFiltered() && q->filter() == filter)
        return;
    // The filter is switched off while its text changes and takes effect again with the last call.
    q->setFiltered(false);
    q->setFilter(filter);
    q->setFiltered(true);
}

// Shows the classes of all terms again. FSJA_ID keeps its value, so a row added now still gets the
// term that was filtered last.
void TSchulKlasse::FilterAufheben()
{
    db::Query *q = Datenquelle();
    if (!q || !q->isFiltered())
        return;
    q->setFiltered(false);
    q->setFilter(QString());
}

void TSchulKlasse::DoNewRecord()
{
    TBasisObjekt::DoNewRecord();
    db::Query *q = Datenquelle();
    // With exactly one row in the SchulgliederungObj dataset there is nothing to choose, so the
    // field is preset. With none or several it is left as the base class made it.
    if (SchulgliederungObj && SchulgliederungObj->Datenquelle() &&
        SchulgliederungObj->Datenquelle()->isActive() &&
        SchulgliederungObj->Datenquelle()->recordCount() == 1)
        if (Field *f = q->findField(QStringLiteral("ASDSchulformNr")))
            f->setValue(QStringLiteral("***"));
    // Puts the new class into the filtered term, so that it matches the term condition of the
    // filter. Before the first call of Filtern this is 0.
    if (Field *f = q->findField(QStringLiteral("Schuljahresabschnitts_ID")))
        f->setValue(FSJA_ID);
}

void TSchulKlasse::DoBeforeEdit()
{
    TBasisObjekt::DoBeforeEdit();
}

// Fills an empty ASDKlasse from the grade level and the class name. A value already entered is
// kept, and the school forms sfG and sfV, as well as schools that are not Ist_A_Schule, are left
// out.
void TSchulKlasse::DoBeforePost()
{
    TBasisObjekt::DoBeforePost();
    if (!EigeneSchuleObj || !EigeneSchuleObj->Ist_A_Schule())
        return;
    const TSchulForm sf = EigeneSchuleObj->SF();
    if (sf == sfG || sf == sfV)
        return;
    db::Query *q = Datenquelle();
    Field *asdKlasse = q->findField(QStringLiteral("ASDKlasse"));
    Field *jg = q->findField(QStringLiteral("Jahrgang_ID"));
    Field *klasse = q->findField(QStringLiteral("Klasse"));
    if (!asdKlasse || !jg || !klasse || !asdKlasse->asString().trimmed().isEmpty() || jg->isNull() ||
        !JahrgangObj)
        return;
    // A grade level that is not there gives no statistics name.
    const QString asdJahrgang = JahrgangObj->ASDJahrgangAusID(jg->asInteger());
    if (asdJahrgang.isEmpty())
        return;
    // This compares text, not numbers: "05" to "13" pass, while letters sort after digits, so "Q1"
    // counts as greater than "13" and is turned away. "EP" would fail in the same way and is
    // therefore let through by name.
    if (asdJahrgang != QLatin1String("EP") && asdJahrgang > QLatin1String("13"))
        return;
    const QString ohneZiffern = RemoveDigits(klasse->asString()).trimmed();
    // The class name contributes its first character after the digits are removed, in upper case.
    // Grade "05" and class "5b" give "05B"; a class name made of digits alone gives just "05".
    asdKlasse->setValue(asdJahrgang + ohneZiffern.left(1).toUpper());
}

void TSchulKlasse::DoAfterPost()
{
    // Reopened so that the lookup list contains the row just posted. A list that is closed stays
    // closed.
    if (LookupDataset && LookupDataset->isActive()) {
        LookupDataset->close();
        LookupDataset->open();
    }
    TBasisObjekt::DoAfterPost();
}

// Counts the student sections that point at the class, once per referring column. The column name
// cannot be bound as a parameter, so it is inserted from the fixed table above, while the ID is
// bound. Three sections naming the class as the following one give "3 Lernabschnitte als
// Folgeklasse"; a count of 0 adds no entry.
QStringList TSchulKlasse::Verwendung(db::Connection &c, qint64 klassenID)
{
    static const struct
    {
        const char *spalte;
        const char *bezeichnung;
    } verweise[] = {{"Klassen_ID", "Lernabschnitte"}, {"Folgeklasse_ID", "Lernabschnitte als Folgeklasse"}};
    QStringList out;
    for (const auto &v : verweise) {
        const QVariant n = c.scalar(
            QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where %1=?").arg(QLatin1String(v.spalte)),
            {klassenID});
        if (!n.isValid())
            // an answer the database does not give counts as use: nothing is deleted on a guess
            out << c.lastErrorText();
        else if (n.toLongLong() > 0)
            out << QStringLiteral("%1 %2").arg(n.toLongLong()).arg(QString::fromUtf8(v.bezeichnung));
    }
    return out;
}

void TSchulKlasse::DoBeforeDelete()
{
    TBasisObjekt::DoBeforeDelete();
    db::Query *q = Datenquelle();
    Field *id = q ? q->findField(QStringLiteral("ID")) : nullptr;
    if (!id || id->isNull() || !q->connection())
        return;
    // The students' sections name the class by its ID: without it they would stand in no class.
    if (!Automatic) {
        const QStringList verwendet = Verwendung(*q->connection(), id->asLargeInt());
        if (!verwendet.isEmpty()) {
            Field *name = q->findField(QStringLiteral("Klasse"));
            util::MessageDialog(QStringLiteral("Die Klasse \"%1\" wird noch verwendet (%2) und kann nicht "
                                               "gelöscht werden. Sie können sie stattdessen über \"Sichtbar\" "
                                               "ausblenden.")
                                    .arg(name ? name->asString() : QString(), verwendet.join(QStringLiteral(", "))),
                                util::mtError, util::mbOK);
            // The code relies on silentStop not returning: otherwise the deletes below would still
            // run for a class in use.
            silentStop();
        }
    }
    // Its class teachers and its place in the departments go with the class, or not at all.
    masterdata::KinderLoeschen(q, m_loeschTransaktion,
                               {"delete from KlassenLehrer where Klassen_ID=?",
                                "delete from EigeneSchule_Abt_Kl where Klassen_ID=?"},
                               id->asLargeInt());
}

void TSchulKlasse::DoAfterDelete()
{
    TBasisObjekt::DoAfterDelete();
    // Finishes what DoBeforeDelete began, using the same transaction object. It has to run after
    // the class row itself is gone, so that the row and its dependents share one outcome.
    masterdata::LoeschenAbschliessen(*this, m_loeschTransaktion);
}

bool TSchulKlasse::Reorganisieren(const QString &column)
{
    if (!TBasisObjekt::Reorganisieren(column))
        return false;
    db::Query *q = Datenquelle();
    db::Connection *c = q->connection();
    // Values bound; one transaction keeps the many updates fast. A failing one is shown and the
    // others still run.
    std::unique_ptr<db::Transaction> transaktion;
    // When the connection is already in a transaction, none is opened here and the updates are
    // left to the outer commit.
    if (c && !c->inTransaction())
        transaktion = std::make_unique<db::Transaction>(*c);
    q->disableControls();
    for (q->first(); !q->eof(); q->next()) {
        Field *sort = q->findField(QStringLiteral("Sortierung"));
        Field *klasse = q->findField(QStringLiteral("Klasse"));
        if (!sort || !klasse)
            break;
        // Students are matched by class name, not by ID, and get the sort number of the class row
        // with that name.
        if (!execute(QStringLiteral("update Schueler set SortierungKlasse=? where Klasse=?"),
                     {sort->asInteger(), klasse->asString()}))
            util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
    }
    if (transaktion)
        transaktion->commit();
    q->first();
    q->enableControls();
    return true;
}

void TSchulKlasse::OnBeforeEdit()
{
    if (db::Query *q = Datenquelle(); q && q->isActive())
        q->first();
}

void TSchulKlasse::OnAfterEdit()
{
    skLookupsAktualisieren(Datenquelle());
    if (MasterdataHooks().fuelleCombos)
        MasterdataHooks().fuelleCombos();
    if (MasterdataHooks().schuelerListeNeuLesen)
        MasterdataHooks().schuelerListeNeuLesen();
}

// The source row is read before append, so an unknown Copy_ID returns false without starting a new
// row.
bool TSchulKlasse::DatenKopieren(int Copy_ID)
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive())
        return false;
    // Read from Klassen: the older name Versetzung is a view some databases lack.
    db::Query quelle(q->connection());
    quelle.setSql(QStringLiteral("select * from Klassen where ID=:ID"));
    quelle.setParam(QStringLiteral("ID"), Copy_ID);
    if (!quelle.open() || quelle.isEmpty())
        return false;
    if (!q->append())
        return false;
    // The two switches protect what the new row already holds: the first skips an empty source
    // value, the second a null one. With both false the value is copied as it is, null included.
    auto kopieren = [&](const char *name, bool nurWennGefuellt, bool nurWennNichtNull) {
        Field *von = quelle.findField(QLatin1String(name));
        Field *nach = q->findField(QLatin1String(name));
        // Only columns that Klassen has are copied.
        if (!von || !nach)
            return;
        if (nurWennGefuellt && von->asString().isEmpty())
            return;
        if (nurWennNichtNull && von->isNull())
            return;
        nach->setValue(von->value());
    };
    // The class name, ASDKlasse and the term are not in these lists, so they do not come from the
    // source class.
    for (const char *name : {"Jahrgang_ID", "OrgFormKrz", "Restabschnitte", "ASDSchulformNr", "PruefOrdnung",
                             "Klassenart", "SommerSem", "NotenGesperrt"})
        kopieren(name, false, false);
    kopieren("KlassenlehrerKrz", true, false);
    kopieren("StvKlassenlehrerKrz", true, false);
    kopieren("Fachklasse_ID", false, true);
    return true;
}

// ---------------------------------------------------------------- TFachKlasse

TFachKlasse::TFachKlasse(db::Query *query) : TBasisObjekt(query) {}

void TFachKlasse::NachKlasseFiltern(int Klasse_ID)
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // Kept from the first call on, when the query still has its unfiltered text. Each later
    // condition is built from this copy; starting from q->sql() would pile one class condition on
    // another.
    if (FSelectSQL.isEmpty())
        FSelectSQL = q->sql().isEmpty() ? SelectSQLErzeugen(true) : q->sql();
    if (Klasse_ID != 0) {
        QString sql = FSelectSQL;
        static const QRegularExpression orderBy(QStringLiteral("order\\s+by"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = orderBy.match(sql);
        // The class ID is bound.
        const QString bedingung = QStringLiteral(
            "where exists(select LA.ID from SchuelerLernabschnittsdaten LA where "
            "LA.Klassen_ID=:FKlFilterKlasse and LA.Fachklasse_ID=EigeneSchule_Fachklassen.ID) ");
        // The condition has to stand before the sorting: "select … order by X" becomes "select …
        // where exists(…) order by X". Without an order by it goes to the end. The stored select
        // is expected to have no where clause of its own.
        if (m.hasMatch())
            sql.replace(m.capturedStart(), m.capturedLength(), bedingung + QStringLiteral("order by"));
        else
            sql += QLatin1Char(' ') + bedingung;
        q->close();
        q->setSql(sql);
        q->setParam(QStringLiteral("FKlFilterKlasse"), Klasse_ID);
        q->open();
        return;
    }
    // The full list is already open, so it is not read again. The branch above, by contrast,
    // reopens the query even for the same class.
    if (q->isActive() && q->sql() == FSelectSQL)
        return;
    q->close();
    q->setSql(FSelectSQL);
    q->open();
}

void TFachKlasse::OnBeforeEdit()
{
    if (db::Query *q = Datenquelle())
        q->close();
}

// OnBeforeEdit closed the query, so the rows are read again first and the lookup lists refreshed
// after that.
void TFachKlasse::OnAfterEdit()
{
    Lese_Sichtbare_Daten();
    skLookupsAktualisieren(Datenquelle());
}
