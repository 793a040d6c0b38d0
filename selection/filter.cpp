/*
 * Stores named student filters in the table TessilFilter and gives a chosen one back to the
 * student list as its individual condition. The static methods work on a connection passed in,
 * while the interactive ones fetch it from the object's query through Verbindung() and do nothing
 * without one. Loading runs from Alle() through the chooser dialog to Anwenden(), which checks
 * tables and condition before it changes the student object. A refused filter therefore leaves the
 * list's current filter untouched. Database errors come back as false plus a text, and the
 * interactive callers show that text.
 */
#include "selection/filter.h"

#include "core/datamodule/katalogregistry.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "selection/bedingungspruefer.h"
#include "selection/filterdialoge.h"
#include "students/schueler.h"
#include "ui/modalhook.h"

TESSIL_KATALOG_KLASSE(TFilter);

QString FilterUngueltigMeldung(const QString &name)
{
    return QStringLiteral("Der gespeicherte Filter \"%1\" enthält eine ungültige Bedingung").arg(name);
}

// The save dialog compares the error it gets from TFilter::Speichern with this text to tell a used
// name from a database error, so both sides must take the text from here.
QString FilterSpeichernFehler()
{
    return QStringLiteral("Es ist ein Fehler aufgetreten (möglicherweise existiert eine Filterdefinition mit "
                          "diesem Namen schon)");
}

TFilter::TFilter(db::Query *query) : TBasisObjekt(query) {}

// Null when the object was built without a query; callers must test the result.
db::Connection *TFilter::Verbindung() const
{
    db::Query *q = const_cast<TFilter *>(this)->Datenquelle();
    return q ? q->connection() : nullptr;
}

bool TFilter::Alle(db::Connection &connection, QList<TGespeicherterFilter> &out, QString *fehler)
{
    // Emptied before the query, so a failed read leaves an empty list and not the rows of an
    // earlier call.
    out.clear();
    db::ResultSet rs;
    // The column order must match the member order of TGespeicherterFilter, because the loop below
    // fills the struct by position. ID as second sort key keeps filters with equal names in a
    // fixed order.
    if (!connection.select(QStringLiteral("SELECT ID, Name, Beschreibung, Art, Tabellen, Bedingung, "
                                          "BedingungKlartext FROM TessilFilter ORDER BY Name, ID"),
                           rs)) {
        if (fehler)
            *fehler = connection.lastErrorText();
        return false;
    }
    for (const QVariantList &r : rs.rows)
        out.append({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(),
                    r.value(3).toString(), r.value(4).toString(), r.value(5).toString(),
                    r.value(6).toString()});
    return true;
}

// Refuses an empty or used name, then takes the next ID and inserts the row. The passed filter is
// changed only after the commit, so after a failure it still holds what the caller entered.
bool TFilter::Speichern(db::Connection &connection, TGespeicherterFilter &filter, QString *fehler)
{
    auto fehlschlag = [&](const QString &text) {
        if (fehler)
            *fehler = text;
        return false;
    };
    // Blanks around the name do not count: "  Klasse 5 " is checked and stored as "Klasse 5", and
    // a name of blanks alone is refused before a transaction starts.
    const QString name = filter.Name.trimmed();
    if (name.isEmpty())
        return fehlschlag(QStringLiteral("Der Name des Filters fehlt."));
    db::Transaction tx(connection);
    // The schema keeps no unique index on the name: the check belongs to the same transaction.
    const QVariant vorhanden = connection.scalar(
        QStringLiteral("SELECT COUNT(*) FROM TessilFilter WHERE UPPER(Name)=UPPER(?)"), {name});
    // An invalid value means the query itself failed; a free name gives a valid 0.
    if (!vorhanden.isValid())
        return fehlschlag(connection.lastErrorText());
    // Both sides are compared in upper case, so "klasse 5" collides with a stored "Klasse 5".
    if (vorhanden.toLongLong() > 0)
        return fehlschlag(FilterSpeichernFehler());
    QString err;
    // 0 is the failure value here, with the reason in err; it must not reach the insert as an ID.
    const qint64 id = GetNextID(&connection, QStringLiteral("TessilFilter"), QStringLiteral("ID"), &err);
    if (id == 0)
        return fehlschlag(err);
    // The commit is tried only if the insert succeeded, and a failure of either ends in the same
    // error return.
    if (!connection.execute(QStringLiteral("INSERT INTO TessilFilter (ID, Name, Beschreibung, Art, Tabellen, "
                                           "Bedingung, BedingungKlartext) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                            QVariantList{id, name, filter.Beschreibung, filter.Art, filter.Tabellen,
                                         filter.Bedingung, filter.BedingungKlartext}) ||
        !tx.commit())
        return fehlschlag(connection.lastErrorText());
    filter.ID = id;
    filter.Name = name;
    return true;
}

bool TFilter::Loeschen(db::Connection &connection, qint64 id)
{
    return connection.execute(QStringLiteral("DELETE FROM TessilFilter WHERE ID=?"), QVariantList{id});
}

bool TFilter::Anwenden(db::Connection &connection, const TGespeicherterFilter &filter, TSchueler &schueler,
                       QString *meldung)
{
    const selection::TBedingungsPruefer pruefer = selection::TBedingungsPruefer::fuer(connection);
    QString grund;
    // The tables are checked first and the condition only if they pass, so grund holds the reason
    // of the check that failed.
    if (!pruefer.tabellenPruefen(filter.Tabellen, &grund) ||
        !pruefer.bedingungPruefen(filter.Bedingung, &grund)) {
        // The exact reason goes to the log only; the user gets a general message with the filter's
        // name.
        qWarning().noquote() << "Gespeicherter Filter" << filter.Name << "abgelehnt:" << grund;
        if (meldung)
            *meldung = FilterUngueltigMeldung(filter.Name);
        return false;
    }
    // Only a type other than individual is remembered. Going from the standard to filter A and
    // then to filter B keeps the standard as the previous type, not filter A.
    if (schueler.FilterTyp() != ftIndivIDual)
        schueler.FilterTypVorher = schueler.FilterTyp();
    schueler.Bedingung = filter.Bedingung;
    // A stored condition has no separate values, so those bound for the previous condition must
    // not stay behind.
    schueler.BedingungWerte.clear();
    schueler.setBedingungText(filter.Name);
    schueler.setFilterTyp(ftIndivIDual);
    return true;
}

bool TFilter::StandardFilter(TSchueler &schueler)
{
    if (schueler.FilterTyp() == ftStandard)
        return false;
    // This list is shared with the save dialog, which takes table names from it when it was given
    // none.
    FilterBedingungen().clear();
    schueler.setFilterTyp(ftNoFilter);
    return true;
}

bool TFilter::FilterLaden(TSchueler &schueler)
{
    db::Connection *c = Verbindung();
    if (!c)
        return false;
    QList<TGespeicherterFilter> filter;
    QString fehler;
    if (!TFilter::Alle(*c, filter, &fehler)) {
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        return false;
    }
    TFrm_FilterAuswahl dlg(filter);
    // The result is an index into the list passed to the dialog, so that list must stay unchanged
    // until the filter is applied.
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.Gewaehlt() < 0)
        return false;
    QString meldung;
    if (!Anwenden(*c, filter.at(dlg.Gewaehlt()), schueler, &meldung)) {
        util::MessageDialog(meldung, util::mtError, util::mbOK);
        return false;
    }
    return true;
}

void TFilter::FilterLoeschen()
{
    db::Connection *c = Verbindung();
    if (!c)
        return;
    Tfrm_FilterSpeichern dlg(*c);
    // The mode must be set before Vorbereiten(), which reads it to choose captions and make the
    // edits read-only.
    dlg.fMode = 0;
    dlg.Vorbereiten();
    ui::execModal(&dlg);
}
