// Handlers of the school, section, class, teacher, address and catalogue queries.

#include <QDebug>

#include "core/datamodule/dm1.h"
#include "core/datamodule/dm1keyindex.h"
#include "core/db/memtable.h"
#include "core/db/provider.h"
#include "core/db/sqlutils.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"

namespace {

// A query may lack the column. That gives an empty string, the same as a field without text, so
// the handlers can join their display texts without testing each field first.
QString text(const db::Dataset &d, const char *name)
{
    const db::Field *f = d.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

QVariant value(const db::Dataset &d, const char *name)
{
    const db::Field *f = d.findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

// A missing column is skipped without an error, so one handler can serve queries that do not carry
// all of its result fields.
void put(db::Dataset &d, const char *name, const QVariant &v)
{
    if (db::Field *f = d.findField(QString::fromLatin1(name)))
        f->setValue(v);
}

} // namespace

// Section 2 gives the year text, a blank and BezAbschnitt2 of the school row; section 0 or 5 gives
// an empty text. While the school query is closed or empty the name stays empty and only the year
// and the blank remain.
QString TDM1::schuljahrText(int jahr, int abschnitt) const
{
    // Sections 3 and 4 have no name in the school row: the year alone.
    if (abschnitt < 1 || abschnitt > 4)
        return {};
    if (abschnitt > 2)
        return SchuljahrText(jahr);
    const QString bez =
        eigeneSchuleWert(abschnitt == 1 ? QStringLiteral("BezAbschnitt1") : QStringLiteral("BezAbschnitt2"))
            .toString();
    return QStringLiteral("%1 %2").arg(SchuljahrText(jahr), bez);
}

// The handlers attached here run later, when a data set opens, calculates, inserts, posts or
// deletes. They capture `this`, so the module must live as long as its queries can raise events.
// Some calculated fields feed others: the class queries read SchuljahrText from
// qrySchuljahresabschnitte, and calcSchuelerAllgAdr reads what calcAllgemeinAdresse put into the
// address rows. Changing such a field changes its readers too.
void TDM1::bindSchoolHandlers()
{
    qryEigeneSchule->onCalcFields = [](db::Dataset &d) {
        put(d, "Strasse", (text(d, "Strassenname") + u' ' + text(d, "HausNr")).trimmed());
    };

    // On an empty site table this call stores a first row and reopens the query, which raises this
    // event a second time; the guard in hauptstandortAnlegen ends that inner call.
    qryTSO->afterOpen = [this](db::Dataset &) { hauptstandortAnlegen(); };
    qryTSO->onCalcFields = [](db::Dataset &d) {
        // AdrMerkmal "B" with Kuerzel "Nord" gives "B: Nord"; without a Kuerzel it stays "B", with
        // no colon.
        QString t = text(d, "AdrMerkmal");
        if (!text(d, "Kuerzel").isEmpty())
            t += QStringLiteral(": ") + text(d, "Kuerzel");
        put(d, "AdrMerkmalKuerzel", t);
    };

    qrySchulleitung->beforePost = [this](db::Dataset &d) { schulleitungPruefen(d); };
    qrySchulleitung->afterPost = [this](db::Dataset &d) {
        // The ID is taken before the close, because the reopened query starts at its own first row
        // and the posted row has to be found again.
        const QVariant id = value(d, "ID");
        qrySchulleitung->close();
        qrySchulleitung->open();
        qrySchulleitung->locate(QStringLiteral("ID"), id);
    };
    qrySchulleitung->onCalcFields = [](db::Dataset &d) {
        const db::Field *von = d.findField(QStringLiteral("Von"));
        const db::Field *bis = d.findField(QStringLiteral("Bis"));
        // An open end reads "01.08.2020 - ?" and an unknown start "? - 31.07.2024". With neither
        // date the text would be "? - ?", which is replaced by an empty one.
        QString t =
            !von || von->isNull() ? QStringLiteral("? - ") : von->displayText() + QStringLiteral(" - ");
        t += !bis || bis->isNull() ? QStringLiteral("?") : bis->displayText();
        put(d, "VonBisText", t == u"? - ?" ? QString() : t);
    };

    qrySchuljahresabschnitte->afterOpen = [this](db::Dataset &) {
        // The descending list is closed and opened again with the main list, so that both show the
        // same sections.
        qrySchuljahresabschnitteDesc->close();
        qrySchuljahresabschnitteDesc->open();
    };
    for (TDMQuery *q : {qrySchuljahresabschnitte, qrySchuljahresabschnitteDesc})
        q->onCalcFields = [this](db::Dataset &d) {
            put(d, "SchuljahrText", schuljahrText(value(d, "Jahr").toInt(), value(d, "Abschnitt").toInt()));
        };
    for (TDMQuery *q : {qryKlassen, qryKlassenNA})
        q->onCalcFields = [this](db::Dataset &d) {
            // The text is looked up in the calculated field of qrySchuljahresabschnitte, so the
            // classes depend on that query for their school year.
            put(d, "SchuljahrText",
                byKey(qrySchuljahresabschnitte, QStringLiteral("ID"), value(d, "Schuljahresabschnitts_ID"),
                      QStringLiteral("SchuljahrText")));
        };

    qryLehrerDerKlasse->onNewRecord = [this](db::Dataset &d) {
        put(d, "Klassen_ID", qryKlassen->isActive() ? value(*qryKlassen, "ID") : QVariant());
        put(d, "Reihenfolge", 1);
    };
    qryAlleLehrer->beforeOpen = [this](db::Dataset &) {
        // SQLite joins strings with ||, which MariaDB reads as a logical OR in its default mode,
        // hence the concat() there. Both forms deliver the same column name, NachVorname.
        const bool sqlite = m_connection && m_connection->kind() == db::DriverKind::SQLite;
        const QString sql =
            QStringLiteral("select ID, Kuerzel, Nachname, Vorname, ") +
            (sqlite ? QStringLiteral("Nachname || ', '||Vorname as NachVorname from K_Lehrer")
                    : QStringLiteral("concat(Nachname,', ',Vorname) as NachVorname from K_Lehrer")) +
            QStringLiteral(" order by Kuerzel");
        if (qryAlleLehrer->sql() != sql)
            qryAlleLehrer->setSql(sql);
        // Only a SQLite module working on the provider's own conTessil connection passes its query
        // on to the provider.
        if (sqlite && dmProvider && m_connection == &dmProvider->conTessil)
            dmProvider->AbfrageAnProvIDerAnpassen(sql, QStringLiteral("K_Lehrer"), qryAlleLehrer);
    };

    qryAllgemeinAdresse->onCalcFields = [this](db::Dataset &d) { calcAllgemeinAdresse(d); };
    qryAnsprechpArtner->beforeInsert = [this](db::Dataset &) { ansprechpartnerVorEinfuegen(); };
    qryAnsprechpArtner->onNewRecord = [this](db::Dataset &d) {
        put(d, "Adresse_ID",
            qryAllgemeinAdresse->isActive() ? value(*qryAllgemeinAdresse, "ID") : QVariant());
    };
    qryAnsprechpArtner->beforePost = [this](db::Dataset &d) {
        // This runs for edits and inserts alike; everything after the state test is for new rows
        // only.
        if (TransactionHandler)
            TransactionHandler->DoBeforePost(d);
        if (d.state() != db::DatasetState::Insert)
            return;
        QString error;
        const qint64 id =
            GetNextID(m_connection, QStringLiteral("AllgAdrAnsprechpartner"), QStringLiteral("ID"), &error);
        // GetNextID reports a failure as 0 with the reason in `error`. The exception leaves the
        // handler before a row with key 0 can be written.
        if (id == 0)
            throw db::DatasetError(error);
        put(d, "ID", id);
        // The address key is read again at this moment, so the row gets the address that is
        // current when it is posted, not the one current when it was begun.
        put(d, "Adresse_ID",
            qryAllgemeinAdresse->isActive() ? value(*qryAllgemeinAdresse, "ID") : QVariant());
    };
    qryAnsprechpArtner->beforeDelete = [this](db::Dataset &d) {
        // Students' placements lose the reference; a failure does not stop the deletion.
        const QString sql = QStringLiteral(
            "update Schueler_AllgAdr set Ansprechpartner_ID=NULL where Ansprechpartner_ID=:ID");
        // The ID is read while the row still exists, and the references are cleared before it
        // goes.
        const QVariantMap params{{QStringLiteral("ID"), value(d, "ID")}};
        if (TransactionHandler && TransactionHandler->Connection() == m_connection)
            TransactionHandler->DoExecute(sql, params);
        else if (m_connection)
            m_connection->execute(sql, params);
    };
    qryAlleAnsprechpArtner->beforeOpen = [this](db::Dataset &) {
        const QString sql = QStringLiteral("select * from AllgAdrAnsprechpartner order by ID");
        if (qryAlleAnsprechpArtner->sql() != sql)
            qryAlleAnsprechpArtner->setSql(sql);
    };

    qryEigeneSchule_Fachklassen->beforeOpen = [this](db::Dataset &) {
        // This text is only a default: a query that already has SQL keeps it.
        if (qryEigeneSchule_Fachklassen->sql().trimmed().isEmpty())
            qryEigeneSchule_Fachklassen->setSql(QStringLiteral("SELECT * FROM EigeneSchule_Fachklassen"));
    };
    qryEigeneSchule_Fachklassen->onCalcFields = [](db::Dataset &d) {
        // The key from Kennung is worked out once and leads all three texts. With the key "123-45"
        // they read "123-45", "123-45: Bezeichnung" and "123-45: (BKIndexTyp) Bezeichnung".
        const QString key = FachklassenSchluessel(text(d, "Kennung"));
        put(d, "FKS_AP", key);
        put(d, "FKS_Bezeichnung", key + QStringLiteral(": ") + text(d, "Bezeichnung"));
        put(d, "FKS_SGL_Bezeichnung",
            QStringLiteral("%1: (%2) %3").arg(key, text(d, "BKIndexTyp"), text(d, "Bezeichnung")));
    };
    qryEigeneSchule_Merkmale->beforePost = [this](db::Dataset &d) { merkmalVorgaben(d); };
    qryFoerderschwerpunkt->onCalcFields = [this](db::Dataset &d) {
        // Without the hook there is no table to search, and ASDBez is left alone.
        if (hooks.foerderschwerpunktServerTabelle)
            put(d, "ASDBez",
                byKey(hooks.foerderschwerpunktServerTabelle(), QStringLiteral("schluessel"),
                      value(d, "StatistikKrz"), QStringLiteral("text")));
    };
    qrySchuleMitKuerzel->onCalcFields = [](db::Dataset &d) {
        // " 123 " becomes 123. Text that is no whole number, such as "12a", or an empty one
        // becomes 0, so 0 means "no usable number".
        bool ok = false;
        const int n = text(d, "SchulNr").trimmed().toInt(&ok);
        put(d, "SchulnrInt", ok ? n : 0);
    };
    mtDatenschutzAuswahl->afterOpen = [this](db::Dataset &) { datenschutzAuswahlFuellen(); };
    mtLernplattformAuswahl->afterOpen = [this](db::Dataset &) { lernplattformAuswahlFuellen(); };
}

void TDM1::bindHandlers()
{
    bindStudentHandlers();
    bindSchoolHandlers();
}

void TDM1::hauptstandortAnlegen()
{
    // Being static, the flag is shared by all modules of the process. It is set before the first
    // database call and reset only at the end, after the reopening.
    static bool running = false;
    if (running || !qryTSO->isEmpty())
        return;
    // A failed insert must not open the query again and again.
    running = true;
    // The address of the new site is copied from the school row, and eigeneSchuleWert returns
    // nothing while that query is closed.
    if (!qryEigeneSchule->isActive())
        qryEigeneSchule->open();
    bool ok = qryTSO->append();
    if (ok) {
        put(*qryTSO, "AdrMerkmal", QStringLiteral("A"));
        for (const char *column : {"Ort", "PLZ", "Strassenname", "HausNr"})
            put(*qryTSO, column, eigeneSchuleWert(QString::fromLatin1(column)));
        put(*qryTSO, "Bemerkung", QStringLiteral("Hauptstandort"));
        ok = qryTSO->post();
        if (!ok) {
            // The failed row is cancelled so that the query does not stay in insert state; opening
            // it then goes on without a main site.
            qWarning() << "qryTSO: main site not stored:" << qryTSO->lastError();
            qryTSO->cancel();
        }
    }
    if (ok) {
        qryTSO->close();
        qryTSO->open();
    }
    running = false;
}

void TDM1::schulleitungPruefen(db::Dataset &d)
{
    // Both fields must exist and hold text; a missing column counts as an empty entry.
    const db::Field *funktion = d.findField(QStringLiteral("LeitungsfunktionID"));
    const db::Field *lehrer = d.findField(QStringLiteral("LehrerID"));
    if (!funktion || funktion->asString().isEmpty() || !lehrer || lehrer->asString().isEmpty()) {
        util::MessageDialog(QStringLiteral("Bitte tragen Sie eine Funktion und eine Lehrkraft ein"),
                            util::mtError, util::mbOK);
        // The code below dereferences `funktion` without a test, so abort() must leave the handler
        // here.
        db::Dataset::abort();
    }
    // A text already entered wins; the catalogue text is filled in only when there is none.
    if (text(d, "Funktionstext").isEmpty()) {
        db::Dataset *t = rest::DM_REST ? rest::DM_REST->mtblLeitungsfunktionen : nullptr;
        const QVariant f = byKey(t, QStringLiteral("id"), funktion->value(), QStringLiteral("text"));
        if (!db::isNullValue(f))
            put(d, "Funktionstext", f);
    }
}

void TDM1::calcAllgemeinAdresse(db::Dataset &d)
{
    KeyIndex *ort = keyIndex(qryOrt, QStringLiteral("ID"));
    const QVariant ortId = value(d, "AllgAdrOrt_ID");
    const QString ortsname = ort->text(ortId, ort->column(QStringLiteral("Bezeichnung")));
    put(d, "Ortsname", ortsname);
    put(d, "PLZ", ort->value(ortId, ort->column(QStringLiteral("PLZ"))));
    put(d, "AdressArt",
        byKey(qryAdressArt, QStringLiteral("ID"), value(d, "AdressArt_ID"), QStringLiteral("Bezeichnung")));
    // The four-argument arg() fills all markers in one pass, so a percent sign inside an address
    // is not taken for another marker. The result has the form "12345 Ort, Strasse 5".
    put(d, "AllgAdrAdresse",
        QStringLiteral("%1 %2, %3 %4")
            .arg(text(d, "AllgAdrPLZ"), ortsname, text(d, "AllgAdrStrassenname"), text(d, "AllgAdrHausNr"))
            .trimmed());
    QString name = text(d, "AllgAdrName1");
    if (!text(d, "AllgAdrName2").isEmpty())
        name += QStringLiteral(", ") + text(d, "AllgAdrName2");
    put(d, "AllgAdrName", name);
}

void TDM1::ansprechpartnerVorEinfuegen()
{
    TDMQuery *adr = qryAllgemeinAdresse;
    // An address that is already stored has its key, and the contact person can refer to it at
    // once.
    if (adr->state() != db::DatasetState::Insert)
        return;
    // The new address first; a failure aborts the contact person.
    if (!adr->post())
        throw db::DatasetError(adr->lastError());
    // The key this post gave, not the highest key of the table: on a shared server another
    // client may have added an address meanwhile.
    const QVariant neueId = value(*adr, "ID");
    // neueId was read before this close. Reopening moves the cursor, and locate must bring it back
    // to the new address, because the contact person takes Adresse_ID from the current row.
    adr->close();
    if (!adr->open() || !adr->locate(QStringLiteral("ID"), neueId))
        throw db::DatasetError(QStringLiteral("Die neue Adresse wurde nicht wiedergefunden."));
}

void TDM1::merkmalVorgaben(db::Dataset &d)
{
    if (TransactionHandler)
        TransactionHandler->DoBeforePost(d);
    // An edited row keeps its key; only a new one draws the next ID.
    if (d.state() == db::DatasetState::Insert) {
        QString error;
        const qint64 id =
            GetNextID(m_connection, QStringLiteral("EigeneSchule_Merkmale"), QStringLiteral("ID"), &error);
        if (id == 0)
            throw db::DatasetError(error);
        put(d, "ID", id);
    }
    db::Dataset *t = rest::DM_REST ? rest::DM_REST->mtblAllgMerkmale : nullptr;
    KeyIndex *ix = keyIndex(t, QStringLiteral("kuerzel"));
    // A Kurztext that is not in the catalogue, or a missing catalogue, leaves the user's own
    // Langtext and flags as entered.
    if (!ix || ix->row(value(d, "Kurztext")) < 0)
        return;
    const QVariant kurz = value(d, "Kurztext");
    put(d, "Langtext", ix->value(kurz, ix->column(QStringLiteral("bezeichnung"))));
    // The catalogue holds a truth value as text: "True" or "t" becomes "+", while "False", an
    // empty text or a missing column becomes "-".
    auto flag = [&](const char *column) {
        return ix->text(kurz, ix->column(QString::fromLatin1(column))).startsWith(u'T', Qt::CaseInsensitive)
                   ? QStringLiteral("+")
                   : QStringLiteral("-");
    };
    put(d, "Schule", flag("beiSchule"));
    put(d, "Schueler", flag("beiSchueler"));
}

void TDM1::datenschutzAuswahlFuellen()
{
    // The catalogue has to be open before the selection table is opened; otherwise the table is
    // left as it is.
    if (!qryDatenschutzKat->isActive())
        return;
    db::MemTable *mt = mtDatenschutzAuswahl;
    mt->emptyTable();
    for (int r = 0; r < qryDatenschutzKat->recordCount(); ++r) {
        auto at = [&](const char *column) {
            const int i = qryDatenschutzKat->fieldIndex(QString::fromLatin1(column));
            // rowValue reads a row by its number, so this loop does not have to move the
            // catalogue's cursor.
            return i < 0 ? QVariant() : qryDatenschutzKat->rowValue(r, i);
        };
        if (at("PersonArt").toString() != u"S")
            continue;
        // The values go in by position and must follow the column order of mtDatenschutzAuswahl.
        mt->appendRow({at("ID"), at("Bezeichnung"), at("Sortierung"), -1, -1});
    }
    qryDatenschutzKat->first();
    mt->setSortOrder(QStringLiteral("Sortierung"));
    mt->first();
}

void TDM1::lernplattformAuswahlFuellen()
{
    if (!qryLernplattformen->isActive())
        return;
    db::MemTable *mt = mtLernplattformAuswahl;
    // Bound controls are held off until the table is filled, sorted and back on its first row;
    // each path from here has to reach enableControls.
    mt->disableControls();
    mt->emptyTable();
    for (int r = 0; r < qryLernplattformen->recordCount(); ++r) {
        auto at = [&](const char *column) {
            const int i = qryLernplattformen->fieldIndex(QString::fromLatin1(column));
            return i < 0 ? QVariant() : qryLernplattformen->rowValue(r, i);
        };
        mt->appendRow({at("ID"), at("Bezeichnung"), -1, -1});
    }
    qryLernplattformen->first();
    mt->setSortOrder(QStringLiteral("Bezeichnung"));
    mt->first();
    mt->enableControls();
}
