#include "reports/schulberichtsdaten.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <functional>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/gradenotation.h"
#include "platform/report/pipeline.h"
#include "reports/dmpipelines.h"

namespace reports {

namespace {

// Gives a date as dd.MM.yyyy whatever type the driver delivers: date, date with time, or text.
// Null gives empty text.
QString datumText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    const QString s = v.toString();
    // Ten characters cover the date part of an ISO text, so "2011-03-09 00:00:00" becomes
    // "09.03.2011". Text that is no such date is returned unchanged rather than lost.
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : s;
}

// A field the query does not have reads as empty text, just like null.
QString feld(const db::Dataset &ds, const char *name)
{
    const db::Field *f = ds.findField(QLatin1String(name));
    return f ? f->value().toString() : QString();
}

// A query's fields plus a few the templates need as printed text.
class SchulPipeline : public report::DatasetPipeline
{
public:
    using Berechnung = std::function<QVariant(const db::Dataset &)>;

    SchulPipeline(const QString &name, db::Query *query)
        : DatasetPipeline(name, QStringLiteral("pl") + name, query)
    {
    }
    // The key is stored in lower case because sourceValue looks it up that way; the list keeps the
    // spelling for sourceFields. A second calculation under the same name replaces the first.
    void berechnet(const QString &name, Berechnung f)
    {
        m_namen << name;
        m_berechnungen.insert(name.toLower(), std::move(f));
    }

    // A detail is read again only when a template asks for it after its master moved.
    std::function<void()> neuLesen;
    // Sets only the flag, so passing over many students costs no query as long as nobody looks at
    // the detail.
    void veraltet() { m_veraltet = true; }
    // Const, with a mutable flag, because the const accessors below have to trigger the read as
    // well. Without a neuLesen function nothing happens, which is how a leading pipeline is kept
    // from being read again.
    void auffrischen() const
    {
        if (m_veraltet && neuLesen) {
            // Cleared before the read, so that an access to this pipeline during neuLesen does not
            // start it a second time.
            m_veraltet = false;
            neuLesen();
        }
    }

protected:
    QStringList sourceFields() const override { return DatasetPipeline::sourceFields() + m_namen; }
    bool sourceFirst() override
    {
        auffrischen();
        return DatasetPipeline::sourceFirst();
    }
    bool sourceNext() override
    {
        auffrischen();
        return DatasetPipeline::sourceNext();
    }
    // The end is checked on fresh rows too; otherwise the previous master's last position would
    // decide whether the band prints.
    bool sourceEof() const override
    {
        auffrischen();
        return DatasetPipeline::sourceEof();
    }
    // A calculated field goes before a query field of the same name and is worked out anew from
    // the current row at each access. While the query is closed it gives an invalid value, and the
    // calculation is not called.
    QVariant sourceValue(const QString &field) const override
    {
        auffrischen();
        const auto it = m_berechnungen.constFind(field.toLower());
        if (it != m_berechnungen.cend())
            return dataset() && dataset()->isActive() ? (*it)(*dataset()) : QVariant();
        return DatasetPipeline::sourceValue(field);
    }

private:
    QStringList m_namen;
    QHash<QString, Berechnung> m_berechnungen;
    mutable bool m_veraltet = false;
};

// Joins with single spaces and leaves out blank parts, so a missing house number leaves no
// trailing space: {" Ringstr. ", ""} gives "Ringstr.".
QString zusammen(const QStringList &teile)
{
    QStringList t;
    for (const QString &s : teile) {
        if (!s.trimmed().isEmpty())
            t << s.trimmed();
    }
    return t.join(QLatin1Char(' '));
}

} // namespace

// Reads a comma-separated list, all or nothing: "12, 7" gives 12 and 7 in that order, duplicates
// included. One bad part, such as the empty one in "5,,6", a 0 or an entirely empty text, clears
// the list and returns false.
bool SchuelerIDsLesen(const QString &text, QList<int> &ids, QString *error)
{
    ids.clear();
    for (const QString &teil : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = teil.trimmed().toInt(&ok);
        if (!ok || id <= 0) {
            if (error)
                *error = QStringLiteral("\"%1\" ist keine gültige Schüler-ID.").arg(teil.trimmed());
            ids.clear();
            return false;
        }
        ids << id;
    }
    return true;
}

// The queries are declared before the pipelines that point to them, so on destruction the
// pipelines go first. The connection is only borrowed and must outlive this object.
struct SchulBerichtsdaten::Impl
{
    db::Connection *con;
    db::Query schueler, erzieher, schule, abschnitte, leistungen;
    std::unique_ptr<SchulPipeline> plSchueler, plErzieher, plSchule, plAbschnitte, plLeistungen;
    int abschnittID = 0;
    // Filled by oeffnen and kept here because the term's OrtDatum needs the town but only gets the
    // term row.
    QString schulOrt;
    // the report module's guardian pipeline while it leads, with its own handler
    report::Pipeline *modulErzieher = nullptr;
    report::Pipeline::Event modulErzieherVorher;
    // The handler placed on the module's pipeline holds a weak reference to this; once it has
    // expired, the handler knows that the object is gone.
    std::shared_ptr<bool> lebt = std::make_shared<bool>(true);

    explicit Impl(db::Connection *c)
        : con(c), schueler(c), erzieher(c), schule(c), abschnitte(c), leistungen(c)
    {
    }

    // Detail queries are read again whenever their master moves.
    QVariant schuelerID() const
    {
        // Without a current student the details are bound to 0, which finds no rows, so nothing of
        // an earlier student remains visible.
        return schueler.isActive() && !schueler.isEmpty() && !schueler.eof()
                   ? schueler.fieldByName(QStringLiteral("ID"))->value()
                   : QVariant(0);
    }

    // Closes first, since the new value only takes effect when the query is opened again. Any
    // further parameter of the query must already be set.
    static void neuLesen(db::Query &q, const QString &param, const QVariant &wert)
    {
        q.close();
        q.setParam(param, wert);
        q.open();
    }
};

// Sets up SQL, calculated fields and handlers without reading anything. The lambdas reach the data
// through this.
SchulBerichtsdaten::SchulBerichtsdaten(db::Connection *connection) : d(std::make_unique<Impl>(connection))
{
    d->schule.setSql(QStringLiteral(
        "SELECT SchulNr, Bezeichnung1, Bezeichnung2, Bezeichnung3, Strassenname, HausNr, PLZ, Ort, Telefon, "
        "Fax, Email, SchulformBez, Schuljahresabschnitts_ID FROM EigeneSchule"));
    d->schueler.setSql(QString()); // set on opening, with the selection
    // erzieherFuehren reuses this text up to the first " WHERE ", so the selected columns must
    // stay in front of it and no earlier WHERE may be added.
    d->erzieher.setSql(
        QStringLiteral("SELECT ID, Schueler_ID, Anrede1, Vorname1, Name1, Anrede2, Vorname2, Name2, "
                       "ErzStrassenname, ErzHausNr, "
                       "ErzPLZ FROM SchuelerErzAdr WHERE Schueler_ID=:Schueler_ID ORDER BY Sortierung, ID"));
    d->abschnitte.setSql(
        QStringLiteral("SELECT ID, Schueler_ID, Jahr, Abschnitt, Klasse, ASDJahrgang, KlassenLehrer, "
                       "ZeugnisDatum, SumFehlStd, "
                       "SumFehlStdU FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=:Schueler_ID AND "
                       "Schuljahresabschnitts_ID=:Abschnitt AND WechselNr=0"));
    // Only the grades marked for the certificate ("Auf Zeugnis") print on it.
    d->leistungen.setSql(
        QStringLiteral("SELECT L.ID, L.Abschnitt_ID, L.Fach_ID, F.FachKrz, F.Bezeichnung, F.ZeugnisBez, "
                       "L.NotenKrz, L.Kursart "
                       "FROM SchuelerLeistungsdaten L LEFT JOIN EigeneSchule_Faecher F ON F.ID=L.Fach_ID "
                       "WHERE L.Abschnitt_ID=:Abschnitt_ID AND (L.AufZeugnis IS NULL OR L.AufZeugnis<>'-') "
                       "ORDER BY F.Sortierung, F.FachKrz, L.ID"));

    d->plSchueler = std::make_unique<SchulPipeline>(QStringLiteral("Schueler"), &d->schueler);
    d->plErzieher = std::make_unique<SchulPipeline>(QStringLiteral("Erzieher"), &d->erzieher);
    d->plSchule = std::make_unique<SchulPipeline>(QStringLiteral("EigeneSchule"), &d->schule);
    d->plAbschnitte = std::make_unique<SchulPipeline>(QStringLiteral("Lernabschnitte"), &d->abschnitte);
    d->plLeistungen = std::make_unique<SchulPipeline>(QStringLiteral("SchuelerLeistungen"), &d->leistungen);

    d->plSchueler->berechnet(QStringLiteral("GebDatum"), [](const db::Dataset &ds) {
        return datumText(ds.fieldByName(QStringLiteral("Geburtsdatum"))->value());
    });
    d->plSchueler->berechnet(QStringLiteral("VornameName"), [](const db::Dataset &ds) {
        return zusammen({feld(ds, "Vorname"), feld(ds, "Name")});
    });
    d->plErzieher->berechnet(QStringLiteral("Erziehende"), [](const db::Dataset &ds) {
        const QString eins = zusammen({feld(ds, "Vorname1"), feld(ds, "Name1")});
        const QString zwei = zusammen({feld(ds, "Vorname2"), feld(ds, "Name2")});
        // With one name blank the sum of both is simply the other, without " und "; two names give
        // "Eva Muster und Jan Muster".
        return eins.isEmpty() || zwei.isEmpty() ? eins + zwei : eins + QStringLiteral(" und ") + zwei;
    });
    d->plErzieher->berechnet(QStringLiteral("Anschrift"), [](const db::Dataset &ds) {
        // The comma belongs to the postcode and is left out with it.
        return zusammen({feld(ds, "ErzStrassenname"), feld(ds, "ErzHausNr")}) +
               (feld(ds, "ErzPLZ").isEmpty() ? QString() : QStringLiteral(", ") + feld(ds, "ErzPLZ"));
    });
    d->plSchule->berechnet(QStringLiteral("Datum"), [](const db::Dataset &) {
        return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    });
    d->plSchule->berechnet(QStringLiteral("OrtDatum"), [](const db::Dataset &ds) {
        const QString ort = feld(ds, "Ort");
        const QString heute = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        return ort.isEmpty() ? heute : ort + QStringLiteral(", ") + heute;
    });
    d->plSchule->berechnet(QStringLiteral("Anschrift"), [](const db::Dataset &ds) {
        return zusammen({feld(ds, "Strassenname"), feld(ds, "HausNr")}) + QStringLiteral(", ") +
               zusammen({feld(ds, "PLZ"), feld(ds, "Ort")});
    });
    d->plAbschnitte->berechnet(QStringLiteral("Schuljahr"), [](const db::Dataset &ds) {
        const int jahr = feld(ds, "Jahr").toInt();
        // The second year is shortened to two digits with a leading zero: 2023 gives "2023/24",
        // 2008 gives "2008/09" and 1999 gives "1999/00". A missing year reads as 0 and prints
        // nothing.
        return jahr > 0 ? QStringLiteral("%1/%2").arg(jahr).arg((jahr + 1) % 100, 2, 10, QLatin1Char('0'))
                        : QString();
    });
    d->plAbschnitte->berechnet(QStringLiteral("HalbjahrText"), [](const db::Dataset &ds) {
        // Anything but 1, an empty field included, prints as the second half-year.
        return feld(ds, "Abschnitt") == QLatin1String("1") ? QStringLiteral("1. Halbjahr")
                                                           : QStringLiteral("2. Halbjahr");
    });
    d->plAbschnitte->berechnet(QStringLiteral("ZeugnisDatumText"), [](const db::Dataset &ds) {
        return datumText(ds.fieldByName(QStringLiteral("ZeugnisDatum"))->value());
    });
    // Place and date of the certificate: the school's town, the term's certificate date or today.
    d->plAbschnitte->berechnet(QStringLiteral("OrtDatum"), [this](const db::Dataset &ds) {
        QString datum = datumText(ds.fieldByName(QStringLiteral("ZeugnisDatum"))->value());
        if (datum.isEmpty())
            datum = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        return d->schulOrt.isEmpty() ? datum : d->schulOrt + QStringLiteral(", ") + datum;
    });
    d->plLeistungen->berechnet(QStringLiteral("NotenLangbez"), [](const db::Dataset &ds) {
        return NoteZuWorten(feld(ds, "NotenKrz"), false);
    });
    d->plLeistungen->berechnet(QStringLiteral("FachBez"), [](const db::Dataset &ds) {
        // The certificate name takes precedence; the general name of the subject steps in where
        // none is entered.
        const QString z = feld(ds, "ZeugnisBez");
        return z.isEmpty() ? feld(ds, "Bezeichnung") : z;
    });

    // Master and detail: guardians and term follow the student, grades the term. The class list
    // needs no grades, so each detail is read when it is used.
    d->plErzieher->neuLesen = [this] {
        Impl::neuLesen(d->erzieher, QStringLiteral("Schueler_ID"), d->schuelerID());
    };
    d->plAbschnitte->neuLesen = [this] {
        // Set here because Impl::neuLesen binds only one parameter before it opens the query.
        d->abschnitte.setParam(QStringLiteral("Abschnitt"), d->abschnittID);
        Impl::neuLesen(d->abschnitte, QStringLiteral("Schueler_ID"), d->schuelerID());
    };
    // Also without a term row: the grades of the previous student must not stay.
    d->plLeistungen->neuLesen = [this] {
        // The grades hang on the term row, and the code below reads the term query directly, past
        // its pipeline. A stale term must therefore be refreshed first, or the grades would be
        // read for the previous student's term.
        d->plAbschnitte->auffrischen();
        Impl::neuLesen(d->leistungen, QStringLiteral("Abschnitt_ID"),
                       d->abschnitte.isEmpty() ? QVariant(0)
                                               : d->abschnitte.fieldByName(QStringLiteral("ID"))->value());
    };
    // The grades are marked here as well, since the term is not read at this point and so its own
    // handler cannot be relied on to mark them.
    d->plSchueler->onRecordPositionChange = [this](report::Pipeline &) {
        d->plErzieher->veraltet();
        d->plAbschnitte->veraltet();
        d->plLeistungen->veraltet();
    };
    d->plAbschnitte->onRecordPositionChange = [this](report::Pipeline &) { d->plLeistungen->veraltet(); };
}

SchulBerichtsdaten::~SchulBerichtsdaten() = default;

// Reads the school, settles the term, then selects the students by term and optionally by IDs and
// class. Returns false with a message at the first step that fails; the pipelines are opened only
// when all queries are.
bool SchulBerichtsdaten::oeffnen(const SchuelerAuswahl &auswahl, QString *error)
{
    // Returns false itself, so a failing step can report and leave in one statement; a null error
    // pointer just drops the text.
    auto fehler = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!d->schule.open() || d->schule.isEmpty())
        return fehler(QStringLiteral("Die Schuldatenbank enthält keine eigene Schule."));
    // A term given in the selection wins; 0 or less means the school's current one.
    d->abschnittID = auswahl.abschnitt > 0
                         ? auswahl.abschnitt
                         : d->schule.fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->value().toInt();
    d->schulOrt = d->schule.fieldByName(QStringLiteral("Ort"))->value().toString().trimmed();
    if (d->abschnittID <= 0)
        return fehler(QStringLiteral("Die eigene Schule nennt keinen aktuellen Abschnitt."));

    // The inner join limits the list to students with a row in this term. Class and grade level
    // are joined only for the sorting, with left joins so that a student without them is not lost.
    QString sql = QStringLiteral(
        "SELECT S.ID, S.Name, S.Vorname, S.Geschlecht, S.Geburtsdatum, S.Geburtsort, LA.Klasse, "
        "LA.ASDJahrgang, LA.ZeugnisBem, "
        "LA.ID AS Abschnitt_ID FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID "
        "LEFT JOIN Klassen K ON K.ID=LA.Klassen_ID LEFT JOIN EigeneSchule_Jahrgaenge J ON "
        "J.ID=LA.Jahrgang_ID "
        "WHERE LA.Schuljahresabschnitts_ID=:Abschnitt AND LA.WechselNr=0");
    QList<QPair<QString, QVariant>> werte{{QStringLiteral("Abschnitt"), d->abschnittID}};
    if (!auswahl.ids.isEmpty()) {
        // One bound parameter per ID.
        QStringList namen;
        // The IDs 12 and 7 become "S.ID IN (:ID0,:ID1)" with the two values bound to ID0 and ID1.
        // The list only filters; the printing order comes from ORDER BY.
        for (int i = 0; i < auswahl.ids.size(); ++i) {
            namen << QStringLiteral(":ID%1").arg(i);
            werte.append({QStringLiteral("ID%1").arg(i), auswahl.ids[i]});
        }
        sql += QStringLiteral(" AND S.ID IN (%1)").arg(namen.join(QLatin1Char(',')));
    }
    // Added to the ID filter, not instead of it: with both given, a student must satisfy both.
    if (!auswahl.klasse.isEmpty()) {
        sql += QStringLiteral(" AND LA.Klasse=:Klasse");
        werte.append({QStringLiteral("Klasse"), auswahl.klasse});
    }
    // Classes by grade level ("5a" before "10a"), then in the school's class order, then by name.
    sql += QStringLiteral(" ORDER BY J.Sortierung, K.Sortierung, LA.Klasse, S.Name, S.Vorname, S.ID");
    // Closed first so that a further call can replace the statement of an earlier selection.
    d->schueler.close();
    d->schueler.setSql(sql);
    for (const auto &[name, wert] : werte)
        d->schueler.setParam(name, wert);
    if (!d->schueler.open())
        return fehler(
            QStringLiteral("Die Schüler können nicht gelesen werden: %1").arg(d->schueler.lastError()));

    // The detail queries need their fields before the first record moves.
    d->erzieher.setParam(QStringLiteral("Schueler_ID"), 0);
    // A student or term ID of 0 matches no row but still lets the queries open with their field
    // definitions.
    d->abschnitte.setParam(QStringLiteral("Schueler_ID"), 0);
    d->abschnitte.setParam(QStringLiteral("Abschnitt"), d->abschnittID);
    d->leistungen.setParam(QStringLiteral("Abschnitt_ID"), 0);
    for (db::Query *q : {&d->erzieher, &d->abschnitte, &d->leistungen}) {
        if (!q->open())
            return fehler(
                QStringLiteral("Die Berichtsdaten können nicht gelesen werden: %1").arg(q->lastError()));
    }
    // Details first: opening the students moves to the first one.
    const QList<report::Pipeline *> alle = pipelines();
    // Works because pipelines() names the students first, so going backwards opens them last. The
    // order of that list must be kept.
    for (auto it = alle.rbegin(); it != alle.rend(); ++it)
        (*it)->open();
    return true;
}

// Turns master and detail round: one query reads the guardians of all selected students, and the
// student follows the guardian record. It needs the student rows oeffnen has read.
bool SchulBerichtsdaten::erzieherFuehren(QString *error)
{
    db::Query &s = d->schueler;
    const int idFeld = s.fieldIndex(QStringLiteral("ID"));
    QStringList namen;
    QStringList reihenfolge;
    QList<QPair<QString, QVariant>> werte;
    // For the students 12 and 7 the condition becomes "IN (:S0,:S1)" and the order "CASE
    // Schueler_ID WHEN :R0 THEN 0 WHEN :R1 THEN 1 END", so the guardians come in the order of the
    // students. rowValue reads the rows without moving the student.
    for (int r = 0; r < s.recordCount(); ++r) {
        namen << QStringLiteral(":S%1").arg(r);
        reihenfolge << QStringLiteral("WHEN :R%1 THEN %1").arg(r);
        // The same ID is bound under two names because it appears once in the condition and once
        // in the sorting.
        werte.append({QStringLiteral("S%1").arg(r), s.rowValue(r, idFeld)});
        werte.append({QStringLiteral("R%1").arg(r), s.rowValue(r, idFeld)});
    }
    // An empty bracket would be invalid SQL; with 0 in it the query is valid and finds nobody. The
    // CASE is left out in that case.
    if (namen.isEmpty())
        namen << QStringLiteral("0");
    QString sql = d->erzieher.sql();
    // The shortened statement again contains " WHERE ", so a repeated call can cut and rebuild it
    // in the same way.
    sql = sql.left(sql.indexOf(QLatin1String(" WHERE "))) +
          QStringLiteral(" WHERE Schueler_ID IN (%1) ORDER BY %2Sortierung, ID")
              .arg(namen.join(QLatin1Char(',')),
                   reihenfolge.isEmpty() ? QString()
                                         : QStringLiteral("CASE Schueler_ID %1 END, ").arg(reihenfolge.join(u' ')));
    d->erzieher.close();
    d->erzieher.setSql(sql);
    for (const auto &[name, wert] : werte)
        d->erzieher.setParam(name, wert);
    if (!d->erzieher.open()) {
        if (error)
            *error = QStringLiteral("Die Erziehungsberechtigten können nicht gelesen werden: %1")
                         .arg(d->erzieher.lastError());
        return false;
    }
    // The new statement has no Schueler_ID parameter, so the guardians must no longer be read as a
    // detail, and a student move must no longer mark them stale.
    d->plErzieher->neuLesen = nullptr;
    d->plSchueler->onRecordPositionChange = nullptr;
    d->plErzieher->onRecordPositionChange = [this](report::Pipeline &) {
        // At the end or without guardians there is no ID to look for, and the student stays where
        // it is.
        const QVariant id = d->erzieher.isEmpty() || d->erzieher.eof()
                                ? QVariant()
                                : d->erzieher.fieldByName(QStringLiteral("Schueler_ID"))->value();
        if (id.isValid())
            d->schueler.locate(QStringLiteral("ID"), id);
        // Marked after every guardian move; the next access reads both for the student that is
        // current then.
        d->plAbschnitte->veraltet();
        d->plLeistungen->veraltet();
    };
    // Reopened because the pipeline was opened on the rows of the old statement.
    d->plErzieher->close();
    d->plErzieher->open();
    return true;
}

// Lets the report module's guardian pipeline lead in place of the own one. Without such a pipeline
// it returns false before any handler is changed.
bool SchulBerichtsdaten::erzieherDesModulsFolgen(TdmPipelines &pipelines)
{
    pipelines.SetStandIn(d->plErzieher->userName(), nullptr);
    report::Pipeline *erzieher = pipelines.PipelineByName(d->plErzieher->userName());
    if (!erzieher)
        return false;
    // An earlier hook is removed before the current handler is saved. Otherwise a second call on
    // the same pipeline would save this object's own handler as the previous one.
    erzieherLoesen();
    d->plSchueler->onRecordPositionChange = nullptr;
    d->modulErzieher = erzieher;
    d->modulErzieherVorher = erzieher->onRecordPositionChange;
    std::weak_ptr<bool> lebt = d->lebt;
    // The previous handler is captured by value, so it still runs after this object has been
    // destroyed; everything that touches this comes after the check of the weak reference.
    erzieher->onRecordPositionChange = [this, lebt, vorher = d->modulErzieherVorher](report::Pipeline &p) {
        if (vorher)
            vorher(p);
        if (lebt.expired())
            return;
        // Past the end there is no record to read, so no student is looked up, but term and grades
        // are still marked.
        const QVariant id = p.eof() ? QVariant() : p.value(QStringLiteral("Schueler_ID"));
        if (id.isValid() && !id.isNull())
            d->schueler.locate(QStringLiteral("ID"), id);
        d->plAbschnitte->veraltet();
        d->plLeistungen->veraltet();
    };
    return true;
}

// Puts back the handler saved when hooking in, replacing whatever the pipeline has at that moment.
// Without a hooked pipeline only the empty members are reset, so it can be called at any time.
void SchulBerichtsdaten::erzieherLoesen()
{
    if (d->modulErzieher)
        d->modulErzieher->onRecordPositionChange = d->modulErzieherVorher;
    d->modulErzieher = nullptr;
    d->modulErzieherVorher = nullptr;
}

// The pointers remain owned by this object. oeffnen depends on the students being first.
QList<report::Pipeline *> SchulBerichtsdaten::pipelines() const
{
    return {d->plSchueler.get(), d->plErzieher.get(), d->plSchule.get(), d->plAbschnitte.get(),
            d->plLeistungen.get()};
}

void SchulBerichtsdaten::vertreten(TdmPipelines &pipelines) const
{
    for (report::Pipeline *p : this->pipelines())
        pipelines.SetStandIn(p->userName(), p);
}

// Adds a calculated field from outside to the pipeline of the given name, upper and lower case
// being equal. The callback gets no row and is asked at each access while the query is open. An
// unknown pipeline name returns false.
bool SchulBerichtsdaten::ergaenzen(const QString &pipeline, const QString &feld, std::function<QVariant()> wert)
{
    for (report::Pipeline *p : pipelines()) {
        if (p->userName().compare(pipeline, Qt::CaseInsensitive) != 0)
            continue;
        // The cast holds because pipelines() returns nothing but SchulPipeline objects.
        static_cast<SchulPipeline *>(p)->berechnet(feld, [wert](const db::Dataset &) { return wert(); });
        return true;
    }
    return false;
}

int SchulBerichtsdaten::anzahlSchueler() const
{
    // Gives 0 before the first successful opening instead of asking a closed query.
    return d->schueler.isActive() ? d->schueler.recordCount() : 0;
}

} // namespace reports
