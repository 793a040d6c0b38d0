// Absences, assignments, partial grades and report-template assignment: defaults of new rows,
// checks before a post and the statements written directly (values always bound).

#include <QDate>
#include <QLocale>
#include <cstdlib>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/transactionhandler.h"
#include "core/util/gradenotation.h"
#include "core/util/messagedialog.h"
#include "students/dm2.h"

namespace {

// Sets up how absences, assignments, partial grades and report-template assignments are defaulted,
// checked and stored, by hanging handlers on the module's queries. Two patterns are used. The
// absences by lesson range and the partial grades are posted by their data set; the handler before
// the post notes whether the row is new, and the one after it refreshes the list if so. The other
// handlers that write run their own statement, re-open the query and then abort, so that the data
// set does not carry out the same change itself. New rows take their section or grade ID from the
// row currently selected in the section or grade query.
QVariant dm2fWert(db::Dataset &d, const char *name)
{
    const db::Field *f = d.findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

// Text of blanks only counts as empty, but a zero does not, because its text is "0". An absence
// row with 0 hours and no lessons therefore passes the check for missing input.
bool dm2fLeer(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// A field the data set does not have is skipped silently, so a misspelt name shows up only as a
// value that is never set.
void dm2fSetze(db::Dataset &d, const char *name, const QVariant &value)
{
    if (db::Field *f = d.findField(QString::fromLatin1(name)))
        f->setValue(value);
}

// Null when the section query is closed or has no row; callers pass that null on as the section
// ID.
QVariant dm2fAbschnittId(TDM2 &dm)
{
    db::Dataset *la = dm.qrySchuelerLernabschnitte;
    return la->isActive() && !la->isEmpty() ? dm2fWert(*la, "ID") : QVariant();
}

// A number the user typed the German way ("1,5") or a stored number.
QVariant dm2fZahl(const QVariant &v)
{
    // Empty input becomes null rather than 0, so "nothing entered" stays distinct from zero hours.
    if (dm2fLeer(v))
        return {};
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // The German reading comes first, so "1,5" gives 1.5. Text it rejects is tried again with
        // the point as decimal separator, and text that fails both gives null.
        const double d = QLocale(QLocale::German, QLocale::Germany).toDouble(v.toString().trimmed(), &ok);
        if (ok)
            return d;
        const double c = v.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(c) : QVariant();
    }
    return v.toDouble();
}

// Runs a direct write; a failure is shown and the caller still re-opens its query.
bool dm2fAusfuehren(db::Connection *con, const QString &sql, const QVariantList &params)
{
    bool ok;
    QString meldung;
    // The transaction handler is used only when it works on this same connection; otherwise the
    // statement goes straight to the connection. The error text must come from whichever of the
    // two ran it.
    if (TransactionHandler && TransactionHandler->Connection() == con) {
        ok = TransactionHandler->DoExecute(sql, params);
        meldung = TransactionHandler->MessageText();
    } else {
        ok = con && con->execute(sql, params);
        meldung = con ? con->lastErrorText() : QString();
    }
    if (!ok)
        util::MessageDialog(meldung, util::mtError, util::mbOK);
    return ok;
}

// Callers read the key before calling, as closing gives up the current row. With an empty key no
// row is searched for after the re-open.
void dm2fNeuOeffnen(db::Dataset &d, const char *keyField, const QVariant &key)
{
    d.close();
    d.open();
    if (!dm2fLeer(key))
        d.locate(QString::fromLatin1(keyField), key);
}

} // namespace

// Both end lessons count: 3 to 5 gives 2 + 1 = 3 hours, and 4 to 4 gives 1.
int TDM2::FehlStdAusStunden(int vonStd, int bisStd)
{
    // Lessons 5 to 3 are the same three lessons as 3 to 5.
    return std::abs(bisStd - vonStd) + 1;
}

void TDM2::bindAbsenceHandlers()
{
    // --- absences by lesson range
    qryFehlStunden->setInsertSql(QStringLiteral(
        "insert into SchuelerFehlstunden (Abschnitt_ID, Datum, Fach_ID, FehlStd, VonStd, BisStd, "
        "Entschuldigt, Lehrer_ID) values (:Abschnitt_ID, :Datum, :Fach_ID, :FehlStd, :VonStd, :BisStd, "
        ":Entschuldigt, :Lehrer_ID)"));
    qryFehlStunden->setModifySql(QStringLiteral(
        "update SchuelerFehlstunden set Abschnitt_ID=:Abschnitt_ID, Datum=:Datum, Fach_ID=:Fach_ID, "
        "FehlStd=:FehlStd, VonStd=:VonStd, BisStd=:BisStd, Entschuldigt=:Entschuldigt, "
        "Lehrer_ID=:Lehrer_ID where ID=:OLD_ID"));
    qryFehlStunden->setDeleteSql(QStringLiteral("delete from SchuelerFehlstunden where ID=:OLD_ID"));
    qryFehlStunden->onNewRecord = [this](db::Dataset &d) {
        dm2fSetze(d, "Abschnitt_ID", dm2fAbschnittId(*this));
        dm2fSetze(d, "Entschuldigt", QStringLiteral("-"));
    };
    qryFehlStunden->beforePost = [this](db::Dataset &d) {
        const QVariant von = dm2fWert(d, "VonStd");
        const QVariant bis = dm2fWert(d, "BisStd");
        const QVariant fehl = dm2fWert(d, "FehlStd");
        // One of the three values is enough; the row is refused only when all are empty.
        if (dm2fLeer(von) && dm2fLeer(bis) && dm2fLeer(fehl)) {
            util::MessageDialog(
                QStringLiteral("Bitte geben Sie entweder die Anzahl der Fehlstunden ein oder die "
                               "Fehlzeit \"von...bis\"."),
                util::mtInformation, util::mbOK);
            db::Dataset::abort();
        }
        // A full range overrides a typed number: 3 to 5 stores 3 hours whatever was entered. With
        // only one end given, a typed number stays. Without one, an end alone counts from the
        // first lesson, so "to 4" gives 4, and a start alone gives 1.
        if (!dm2fLeer(von) && !dm2fLeer(bis))
            dm2fSetze(d, "FehlStd", FehlStdAusStunden(von.toInt(), bis.toInt()));
        else if (dm2fLeer(von) && !dm2fLeer(bis) && dm2fLeer(fehl))
            dm2fSetze(d, "FehlStd", bis.toInt());
        else if (!dm2fLeer(von) && dm2fLeer(bis) && dm2fLeer(fehl))
            dm2fSetze(d, "FehlStd", 1);
        // Noted here because the data set has left the insert state by the time the handler after
        // the post runs.
        m_fehlStdNeu = d.state() == db::DatasetState::Insert;
    };
    qryFehlStunden->afterPost = [this](db::Dataset &) {
        if (!m_fehlStdNeu)
            return;
        m_fehlStdNeu = false;
        // The insert does not supply an ID, so the new row is read again from the database.
        qryFehlStunden->refresh();
    };

    // --- absences written directly
    qryFehlStundenBW->onNewRecord = [this](db::Dataset &d) {
        dm2fSetze(d, "Abschnitt_ID", dm2fAbschnittId(*this));
        dm2fSetze(d, "Ganztaegig", QStringLiteral("-"));
    };
    qryFehlStundenBW->onCalcFields = [](db::Dataset &d) {
        // A number for the "+" flag; anything else, including null, counts as 0.
        dm2fSetze(d, "GanztaegigAlsZahl", dm2fWert(d, "Ganztaegig").toString() == QLatin1String("+") ? 1 : 0);
    };
    qryFehlStundenBW->beforePost = [this](db::Dataset &d) {
        const QVariant fehl = dm2fZahl(dm2fWert(d, "FehlStd"));
        const QString bem = dm2fWert(d, "Bemerkung").toString();
        const QVariant bemerkung = bem.isEmpty() ? QVariant() : QVariant(bem);
        const QVariant datum = dm2fWert(d, "Datum");
        const QString ganz = dm2fWert(d, "Ganztaegig").toString();
        const QVariant ganztaegig = ganz.isEmpty() ? QVariant() : QVariant(ganz);
        // The state and the ID are read before the cancel below, which ends the insert or edit.
        const bool neu = d.state() == db::DatasetState::Insert;
        const QVariant id = dm2fWert(d, "ID");
        if (neu)
            dm2fAusfuehren(
                m_connection,
                QStringLiteral("insert into SchuelerFehlstunden (Abschnitt_ID, Datum, FehlStd, Bemerkung, "
                               "Ganztaegig) values(?,?,?,?,?)"),
                {dm2fWert(d, "Abschnitt_ID"), datum, fehl, bemerkung, ganztaegig});
        else
            dm2fAusfuehren(m_connection,
                           QStringLiteral("update SchuelerFehlstunden set Datum=?, FehlStd=?, Bemerkung=?, "
                                          "Ganztaegig=? where ID=?"),
                           {datum, fehl, bemerkung, ganztaegig, id});
        // The row is already written, so the pending edit is dropped before the re-open. The abort
        // has to come last, since it ends the post. After an insert the new ID is not known here,
        // so no row is looked up.
        d.cancel();
        dm2fNeuOeffnen(d, "ID", neu ? QVariant() : id);
        db::Dataset::abort();
    };
    qryFehlStundenBW->beforeDelete = [this](db::Dataset &d) {
        dm2fAusfuehren(m_connection, QStringLiteral("delete from SchuelerFehlstunden where ID=?"),
                       {dm2fWert(d, "ID")});
        dm2fNeuOeffnen(d, "ID", QVariant());
        db::Dataset::abort();
    };

    // --- assignments
    qrySchuelerZuweisungen->beforePost = [this](db::Dataset &d) {
        const QString ka = dm2fWert(d, "Kursart").toString().trimmed();
        const QVariant kursart = ka.isEmpty() ? QVariant() : QVariant(ka);
        const QVariant fach = dm2fWert(d, "Fach_ID");
        // A new row takes its section from the current section row. An existing one is found by
        // section and subject together, and only its course kind is written.
        if (d.state() == db::DatasetState::Insert)
            dm2fAusfuehren(
                m_connection,
                QStringLiteral(
                    "insert into SchuelerZuweisungen (Abschnitt_ID, Fach_ID, Kursart) values (?,?,?)"),
                {dm2fAbschnittId(*this), fach, kursart});
        else
            dm2fAusfuehren(m_connection,
                           QStringLiteral("update SchuelerZuweisungen set Kursart=? where Abschnitt_ID=? and "
                                          "Fach_ID=?"),
                           {kursart, dm2fWert(d, "Abschnitt_ID"), fach});
        d.cancel();
        // The subject is known for new rows too, so the cursor can return to the row after an
        // insert as well as after a change.
        dm2fNeuOeffnen(d, "Fach_ID", fach);
        db::Dataset::abort();
    };
    qrySchuelerZuweisungen->beforeDelete = [this](db::Dataset &d) {
        dm2fAusfuehren(m_connection,
                       QStringLiteral("delete from SchuelerZuweisungen where Fach_ID=? and Abschnitt_ID=?"),
                       {dm2fWert(d, "Fach_ID"), dm2fWert(d, "Abschnitt_ID")});
        dm2fNeuOeffnen(d, "Fach_ID", QVariant());
        db::Dataset::abort();
    };

    // --- partial grades
    qryTLzuLeistung->onNewRecord = [this](db::Dataset &d) {
        db::Dataset *ld = qrySchuelerLeistungen;
        if (ld->isActive() && !ld->isEmpty())
            dm2fSetze(d, "Leistung_ID", dm2fWert(*ld, "ID"));
        // The teacher is preset only when the list holds exactly one; with several, the choice is
        // left to the user.
        if (qryTLLehrer->isActive() && qryTLLehrer->recordCount() == 1)
            dm2fSetze(d, "Lehrer_ID", dm2fWert(*qryTLLehrer, "ID"));
        dm2fSetze(d, "Datum", QDate::currentDate());
    };
    qryTLzuLeistung->beforePost = [this](db::Dataset &d) {
        if (dm2fLeer(dm2fWert(d, "Art_ID"))) {
            util::MessageDialog(QStringLiteral("Bitte geben Sie eine Art der Teilleistung ein"),
                                util::mtInformation, util::mbOK);
            db::Dataset::abort();
        }
        // Checked after the kind, so a row lacking both reports the missing kind first.
        if (!IstGueltigeNote(dm2fWert(d, "NotenKrz").toString())) {
            util::MessageDialog(QStringLiteral("Falsche Note"), util::mtError, util::mbOK);
            db::Dataset::abort();
        }
        m_tlNeu = d.state() == db::DatasetState::Insert;
    };
    qryTLzuLeistung->afterPost = [this](db::Dataset &) {
        if (!m_tlNeu)
            return;
        m_tlNeu = false;
        // The row holds the key its insert generated; reading again shows it in list order.
        qryTLzuLeistung->refresh();
    };

    // --- report-template assignment: the database gives the new key (see the insert)
    qryZRV->beforeDelete = [this](db::Dataset &d) {
        dm2fAusfuehren(m_connection, QStringLiteral("delete from ZuordnungReportvorlagen where ID=?"),
                       {dm2fWert(d, "ID")});
        // Re-opening drops the deleted row from the list; the abort then keeps the data set from
        // deleting a row of its own.
        dm2fNeuOeffnen(d, "ID", QVariant());
        db::Dataset::abort();
    };
}
