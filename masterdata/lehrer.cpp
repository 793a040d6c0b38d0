/*
 * Builds and serves the teacher list and runs the steps that hang on a change of a teacher row.
 * One query holds the rows: it loads visible and invisible teachers alike, and a filter on it
 * narrows them, so switching the view needs no new read. The record hooks work in pairs through
 * members: what happens before a post or delete leaves a flag or an open transaction that the
 * matching hook afterwards finishes. Hours, photo and data copy all work for the row the query
 * stands on, so the caller has to place it first. A small grouping class turns grade rows per
 * pupil into lesson hours.
 */
#include "masterdata/lehrer.h"

#include <QDate>
#include <QFile>
#include <QImage>
#include <functional>
#include <memory>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasetutils.h"
#include "core/db/field.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/school/abhaengigetabellen.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "masterdata/datenschutz.h"
#include "masterdata/dmsdb.h"
#include "masterdata/katalogobjekthilfen.h"
#include "masterdata/masterdatahooks.h"
#include "signin/settings.h"
#include "ui/graphictools.h"
#include "ui/modalhook.h"
#include "ui/viewerform.h"

TESSIL_KATALOG_KLASSE(TLehrer);

namespace {

using db::Field;

// Asked for before a photo is written: in FotoLaden, and twice in FotoSeparatZeigen, once to allow
// changes and once in the store callback.
constexpr int kRechtFoto = 92;
constexpr int kRechtLoeschen = 93;

// After the first read the teacher object shows the visible teachers.
[[maybe_unused]] const bool lehrerEinrichtung =
    KatalogEinrichtungRegistrieren(QStringLiteral("TLehrer"), [](TBasisObjekt &objekt) {
        static_cast<TLehrer &>(objekt).Filtern(true, true);
    });

// Gives a null QVariant when the query or the field is missing, so callers can cover "no query",
// "no field" and "no value" with one isNull check on the ID.
QVariant leFeld(db::Query *q, const char *name)
{
    Field *f = q ? q->findField(QLatin1String(name)) : nullptr;
    return f ? f->value() : QVariant();
}

} // namespace

TLehrer *LehrerObjekt()
{
    return KatalogObjektAls<TLehrer>(QStringLiteral("LehrerObjekt"));
}

// ---------------------------------------------------------------- TLehrerStundenManager

void TLehrerStundenManager::Add(const QString &Klasse, int Kurs_ID, int Wochenstd, int Fach_ID)
{
    // A linear search for the group the row belongs to. With a course ID, class and subject are
    // ignored; without one, the group must have no course either, the same subject and the same
    // class name in any letter case, so "5a" and "5A" share a group.
    for (TUnterrichtsInfo &u : FUnterrichtsDaten) {
        const bool passt = Kurs_ID < 1 ? (u.Kurs_ID == 0 && u.Fach_ID == Fach_ID &&
                                          u.Klasse.compare(Klasse, Qt::CaseInsensitive) == 0)
                                       : u.Kurs_ID == Kurs_ID;
        if (passt) {
            // Hours are added up here and divided by the row count only in WochenstdSumme, so rows
            // with differing hours can still join one group.
            ++u.AnzSchueler;
            u.Wochenstd += Wochenstd;
            return;
        }
    }
    TUnterrichtsInfo neu;
    // Only the fields that identify the group are filled. A class group keeps Kurs_ID 0, which the
    // search above relies on; a course group leaves class and subject at their defaults.
    if (Kurs_ID < 1) {
        neu.Klasse = Klasse;
        neu.Fach_ID = Fach_ID;
    } else {
        neu.Kurs_ID = Kurs_ID;
    }
    neu.AnzSchueler = 1;
    neu.Wochenstd = Wochenstd;
    FUnterrichtsDaten.push_back(std::move(neu));
}

// Adds the average hours of each group. 25 pupils of one class with 4 hours each in a subject give
// 100 / 25 = 4, not 100; rows with 4, 4 and 1 hours in one group give 3. The cast to double keeps
// fractions that an integer division would cut off.
double TLehrerStundenManager::WochenstdSumme() const
{
    double summe = 0;
    for (const TUnterrichtsInfo &u : FUnterrichtsDaten)
        if (u.AnzSchueler > 0)
            summe += double(u.Wochenstd) / u.AnzSchueler;
    return summe;
}

// ---------------------------------------------------------------- TLehrer

TLehrer::TLehrer(db::Query *query) : TBasisObjekt(query) {}

TLehrer::~TLehrer() = default;

// Sets the in-memory filter of the teacher list, reading the rows first when the query is not open
// yet. With nurSichtbare false the filter goes altogether, and nurLehrkraefte then has no effect.
// DoAfterPost recognises the filter by its text, so a change of the wording here has to be made
// there too.
void TLehrer::Filtern(bool nurSichtbare, bool nurLehrkraefte)
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    if (!q->isActive())
        Lese_Alle_Daten();
    if (!nurSichtbare) {
        q->setFiltered(false);
        q->setFilter(QString());
        return;
    }
    QString filter = QStringLiteral("Sichtbar='+'");
    if (nurLehrkraefte)
        filter += QStringLiteral(" and PersonTyp='LEHRKRAFT'");
    // The same filter is already on: leaving it alone spares filtering the list again.
    if (q->isFiltered() && q->filter() == filter)
        return;
    // The filter is off while its text changes, so the new text takes effect in one step when it
    // is switched on again.
    q->setFiltered(false);
    q->setFilter(filter);
    q->setFiltered(true);
}

void TLehrer::Bearbeiten()
{
    if (DM_SDB && !DM_SDB->Verbunden())
        DM_SDB->Verbinden();
}

// Opens the list with the object's own select, changed in two places: the visibility condition is
// widened and the star is replaced by a column list with the built name. False when there is no
// connection, the query does not close or the open fails; only the last of these sets the message.
bool TLehrer::Lese_Alle_Daten()
{
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    if (!c)
        return false;
    const bool sqlite = c->kind() == db::DriverKind::SQLite;
    // The condition for visible rows is replaced so that invisible teachers are loaded as well;
    // hiding them is left to Filtern, which can then switch without another read.
    QString sql = SelectSQLErzeugen(false);
    sql.replace(QStringLiteral("Sichtbar='+'"), QStringLiteral("Sichtbar<>'?'"));
    // The table keeps a column of that name too; the name is built from the two parts instead,
    // so the columns are listed without it.
    QStringList spalten;
    {
        db::Query probe(c);
        probe.setSql(QStringLiteral("select * from K_Lehrer where 1=0"));
        if (probe.open())
            for (const QString &n : probe.fieldNames())
                if (n.compare(QLatin1String("NachVorname"), Qt::CaseInsensitive) != 0)
                    spalten.append(n);
    }
    // SQLite joins text with ||, the other databases are given concat. Both yield "Nachname,
    // Vorname", for example "Muster, Eva".
    const QString name = sqlite ? QStringLiteral("Nachname||', '||Vorname as NachVorname")
                                : QStringLiteral("concat(Nachname,', ',Vorname) as NachVorname");
    // Only the first star is replaced. If the probe returned no columns, the star itself stays in
    // front of the built name, so the select remains valid.
    const qsizetype stern = sql.indexOf(QLatin1Char('*'));
    if (stern >= 0)
        sql.replace(stern, 1,
                    (spalten.isEmpty() ? QStringLiteral("*") : spalten.join(QStringLiteral(", "))) +
                        QStringLiteral(", ") + name);
    // The query is already open with exactly this statement, so the call ends without reading
    // again. A caller who wants fresh rows has to close or refresh the query first.
    if (q->isActive() && q->sql() == sql)
        return true;
    // If the query is still active after the close, the method gives up before the SQL is touched,
    // and the open rows stay as they are.
    q->close();
    if (q->isActive())
        return false;
    q->setSql(sql);
    // Values for the extra condition are bound after setSql, because the parameters belong to the
    // new statement.
    for (auto it = ZusatzbedingungWerte.cbegin(); it != ZusatzbedingungWerte.cend(); ++it)
        q->setParam(it.key(), it.value());
    if (sqlite && dmProvider && c == &dmProvider->conTessil)
        dmProvider->AbfrageAnProvIDerAnpassen(sql, QStringLiteral("K_Lehrer"), q);
    if (!q->open()) {
        setLastMessage(q->lastError());
        return false;
    }
    // The total dataset is closed and opened again so that it matches the list just read.
    if (TotalDataset) {
        TotalDataset->close();
        TotalDataset->open();
    }
    return true;
}

void TLehrer::DoNewRecord()
{
    TBasisObjekt::DoNewRecord();
    if (Field *f = Datenquelle()->findField(QStringLiteral("Statistik")))
        f->setValue(QStringLiteral("+"));
}

// Fills what a row needs before it is stored, touching only fields that are empty, so values
// entered by hand stay. It also notes for DoAfterPost whether the row is new.
void TLehrer::DoBeforePost()
{
    TBasisObjekt::DoBeforePost();
    db::Query *q = Datenquelle();
    if (Field *g = q->findField(QStringLiteral("GU_ID")); g && g->asString().isEmpty())
        g->setValue(NeueGUID());
    // The ident number is the birth date as ddMMyy followed by the gender value: 7 March 1980 with
    // the gender value 3 gives "0703803". It is built only when both parts are there and no number
    // has been entered.
    Field *ident = q->findField(QStringLiteral("IdentNr1"));
    Field *geburt = q->findField(QStringLiteral("Geburtsdatum"));
    Field *geschlecht = q->findField(QStringLiteral("Geschlecht"));
    if (ident && geburt && geschlecht && ident->asString().isEmpty() && !geburt->isNull() &&
        !geschlecht->asString().isEmpty())
        ident->setValue(geburt->value().toDate().toString(QStringLiteral("ddMMyy")) + geschlecht->asString());
    // Kept in a member because the rows for a new teacher can be written only after the post, when
    // the insert state is over.
    FNeu = FStateBeforePost == db::DatasetState::Insert;
    // Without a kind the new row would be missing from every teacher pick list, which shows
    // "LEHRKRAFT" only; a row without kind counts as a teacher, as the exchange import makes it.
    if (Field *typ = q->findField(QStringLiteral("PersonTyp")); FNeu && typ && typ->asString().isEmpty())
        typ->setValue(QStringLiteral("LEHRKRAFT"));
}

// Completes a new teacher first and looks at the filter afterwards, since filtering the list again
// can take the current row away, and NeuenLehrerErgaenzen reads its ID from the current row.
void TLehrer::DoAfterPost()
{
    TBasisObjekt::DoAfterPost();
    NeuenLehrerErgaenzen();
    // A row filtered away by its new values leaves the list now, not at the next read: a teacher
    // made invisible is no longer offered where only visible teachers are.
    db::Query *q = Datenquelle();
    // The text test matches both filters Filtern can set, as each starts with the visibility
    // condition; the kind of person is checked only if the filter names it.
    if (q && q->isFiltered() && q->filter().startsWith(QLatin1String("Sichtbar='+'"))) {
        const bool weg = leFeld(q, "Sichtbar").toString() != QLatin1String("+") ||
                         (q->filter().contains(QLatin1String("PersonTyp")) &&
                          leFeld(q, "PersonTyp").toString() != QLatin1String("LEHRKRAFT"));
        // The list is filtered again only if the row no longer fits, so an ordinary change does
        // not disturb it.
        if (weg)
            q->refilter();
    }
}

// Adds the dependent rows for the teacher just inserted, provided DoBeforePost has set FNeu.
// Without a current term only the consent rows are written. A failed insert of the term row is
// reported, but the teacher stays stored.
void TLehrer::NeuenLehrerErgaenzen()
{
    if (!FNeu)
        return;
    // Cleared before any work, so a later post of the same row does not insert the dependent rows
    // a second time.
    FNeu = false;
    db::Query *q = Datenquelle();
    const QVariant id = leFeld(q, "ID");
    if (id.isNull())
        return;
    // A new teacher has a consent row per teacher kind and a row of the current term.
    DatenschutzLehrerZeilenAnlegen(q->connection(), id.toLongLong());
    const int sja = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    if (sja > 0 &&
        !execute(QStringLiteral(
                     "insert into LehrerAbschnittsdaten (Lehrer_ID, Schuljahresabschnitts_ID) values (?, ?)"),
                 {id, sja}))
        util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
}

void TLehrer::DoBeforeEdit()
{
    TBasisObjekt::DoBeforeEdit();
}

// Asks for the right and a confirmation, then removes everything that refers to the teacher inside
// a transaction that is still open when the method ends. The delete of the row itself follows, and
// DoAfterDelete closes the work.
void TLehrer::DoBeforeDelete()
{
    db::Query *q = Datenquelle();
    if (!MasterdataDarf(kRechtLoeschen)) {
        util::MessageDialog(QStringLiteral("Sie haben nicht das Recht, Lehrkräfte zu löschen."),
                            util::mtError, util::mbOK);
        // The flow relies on silentStop not coming back: no return follows it here or in the two
        // places below.
        silentStop();
    }
    if (util::MessageDialog(
            QStringLiteral("Wenn eine Lehrkraft gelöscht wird, werden auch alle Einträge als "
                           "Fachlehrer, Klassenlehrer usw. entfernt. Wollen Sie das wirklich tun?"),
            util::mtConfirmation, util::mbYesNo) != util::mrYes)
        silentStop();
    const QVariant id = leFeld(q, "ID");
    if (id.isNull())
        return;
    // The clean-up and the delete of the row go together or not at all.
    if (!masterdata::TransaktionBeginnen(q, m_loeschTransaktion))
        return;
    // Every reference goes (the class-teacher and course-teacher rows too, as the question says) and
    // so do the teacher's own rows: left behind, they would pass to a new teacher given the same ID.
    QString fehler;
    // The second step runs only if the first succeeded, so the error text belongs to the step that
    // failed.
    const bool ok = school::LehrerVerweiseLoesen(*q->connection(), id.toLongLong(), &fehler) &&
                    school::LehrerDatenLoeschen(*q->connection(), id.toLongLong(), {}, &fehler);
    if (!ok) {
        // The transaction is given up before the message appears, so it is not held open while the
        // dialog waits for an answer.
        m_loeschTransaktion.reset();
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        silentStop();
    }
    masterdata::TransaktionNachLoeschenAbschliessen(m_loeschTransaktion);
}

// Second half of the delete: works on the transaction that DoBeforeDelete left in
// m_loeschTransaktion.
void TLehrer::DoAfterDelete()
{
    masterdata::LoeschenAbschliessen(*this, m_loeschTransaktion);
}

// Takes the lesson length from the school for a single teacher. In a run over many teachers, read
// the length once and use the other overload.
double TLehrer::UnterrichtsStunden(int SJA_ID)
{
    return UnterrichtsStunden(SJA_ID, EigeneSchuleObj ? EigeneSchuleObj->DauerUnterrichtseinheit() : 0);
}

// Adds up class lessons from the grade rows, lessons as an extra teacher if team teaching is on,
// courses led, and shares in courses of others. Returns 0 without a connection or a current
// teacher.
double TLehrer::UnterrichtsStunden(int SJA_ID, int dauer)
{
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    const QVariant id = leFeld(q, "ID");
    if (!c || id.isNull())
        return 0;
    // In the later half of a year, rows closed earlier no longer count.
    const int nr = SJA_Verwalter ? SJA_Verwalter->AbschnittAusSJA_ID(SJA_ID) : 0;
    const int anzahl = EigeneSchuleObj ? EigeneSchuleObj->AnzahlAbschnitte() : 0;
    // True from the third of four terms or in the second of two; any other division of the year
    // counts all rows.
    const bool zweiteHaelfte = (anzahl == 4 && nr >= 3) || (anzahl == 2 && nr == 2);
    // Sums the lessons for one pair of hour and teacher columns. Rows with a course are left out
    // because course hours come from the course tables further down; counting both would double
    // them. The two column names go into the SQL as text, so they must stay constants of the code;
    // values are bound.
    auto klassenStunden = [&](const char *stunden, const char *lehrer) {
        // The query is kept between calls and made anew only when the connection has changed,
        // which helps a run over all teachers.
        if (!FStundenZeilen || FStundenZeilen->connection() != c)
            FStundenZeilen = NewReadOnlyQuery(c);
        db::Query *zeilen = FStundenZeilen.get();
        zeilen->close();
        zeilen->setSql(
            QStringLiteral(
                "select L.Fach_ID, K.Klasse, L.%1 as Std from SchuelerLernabschnittsdaten A, "
                "SchuelerLeistungsdaten L, Schueler S, Klassen K where L.%1 > 0 and L.Kurs_ID is null "
                "and L.Abschnitt_ID=A.ID and L.%2=:Lehrer and A.WechselNr=0 and "
                "A.Schuljahresabschnitts_ID=:SJA and S.ID=A.Schueler_ID and S.Status in (2,6) and "
                "S.Geloescht=:Geloescht and K.ID=A.Klassen_ID")
                .arg(QLatin1String(stunden), QLatin1String(lehrer)) +
            (zweiteHaelfte ? QStringLiteral(" and (L.VorherAbgeschl is null or L.VorherAbgeschl<>:Abgeschl)")
                           : QString()));
        zeilen->setParam(QStringLiteral("Lehrer"), id);
        zeilen->setParam(QStringLiteral("SJA"), SJA_ID);
        zeilen->setParam(QStringLiteral("Geloescht"), QStringLiteral("-"));
        // This parameter exists only in the longer statement, so it is set under the same
        // condition that appended the clause.
        if (zweiteHaelfte)
            zeilen->setParam(QStringLiteral("Abgeschl"), QStringLiteral("+"));
        TLehrerStundenManager manager;
        if (zeilen->open()) {
            const db::Field *klasse = zeilen->fieldByName(QStringLiteral("Klasse"));
            const db::Field *std = zeilen->fieldByName(QStringLiteral("Std"));
            const db::Field *fach = zeilen->fieldByName(QStringLiteral("Fach_ID"));
            // Course ID 0 puts each row into a group by class and subject; the manager then
            // averages over the pupils.
            for (zeilen->first(); !zeilen->eof(); zeilen->next())
                manager.Add(klasse->asString(), 0, std->asInteger(), fach->asInteger());
        }
        zeilen->close();
        return manager.WochenstdSumme();
    };
    double summe = klassenStunden("Wochenstunden", "Fachlehrer_ID");
    // Either switch is enough: the one on this object or the school option.
    if (TeamTeaching || (TessilSettings && TessilSettings->FSchulOptionen.TeamTeaching))
        summe += klassenStunden("WochenstdZusatzkraft", "Zusatzkraft_ID");
    summe += c->scalar(QStringLiteral("select sum(K.WochenstdKL) from Kurse K where K.Lehrer_ID=? and "
                                      "K.Schuljahresabschnitts_ID=? and K.WochenstdKL > 0"),
                       {id, SJA_ID})
                 .toDouble();
    summe += c->scalar(QStringLiteral(
                           "select sum(KL.Anteil) from KursLehrer KL, Kurse K where KL.Kurs_ID=K.ID and "
                           "KL.Lehrer_ID=? and K.Schuljahresabschnitts_ID=? and KL.Anteil > 0"),
                       {id, SJA_ID})
                 .toDouble();
    // Converts to lessons of 45 minutes: 24 lessons of 60 minutes become 24 * 60 / 45 = 32. A
    // length of 0 means unknown and leaves the sum as it is.
    if (dauer > 0 && dauer != 45)
        summe = summe * dauer / 45.0;
    return summe;
}

// Checks right, file and image before anything is stored, shrinks the picture and writes it as
// Base64. A file that cannot be opened or is empty ends silently with false; the later failures
// show a message.
bool TLehrer::FotoLaden(const QString &fileName)
{
    db::Query *q = Datenquelle();
    const QVariant id = leFeld(q, "ID");
    if (id.isNull())
        return false;
    if (!MasterdataDarf(kRechtFoto)) {
        util::MessageDialog(QStringLiteral("Sie haben nicht das Recht, Fotos zu ändern."), util::mtError,
                            util::mbOK);
        return false;
    }
    QFile datei(fileName);
    if (!datei.open(QIODevice::ReadOnly))
        return false;
    QByteArray bild = datei.readAll();
    if (bild.isEmpty())
        return false;
    // Decoding is tried on the original bytes, so a file that is no image gets its own message and
    // not the one about saving.
    if (QImage::fromData(bild).isNull()) {
        util::MessageDialog(QStringLiteral("Die Datei \"%1\" ist kein lesbares Bild.").arg(fileName),
                            util::mtError, util::mbOK);
        return false;
    }
    QString fehler;
    // The object's own limit comes first, then the program setting, then 160 pixels; a value of 0
    // or less counts as not set.
    int kante = MaxFotoKante;
    if (kante <= 0)
        kante = TessilSettings && TessilSettings->FMaxPixelFoto > 0 ? TessilSettings->FMaxPixelFoto : 160;
    if (!ui::ShrinkImageStream(bild, kante, &fehler)) {
        util::MessageDialog(QStringLiteral("Fehler beim Speichern des Fotos: ") + fehler, util::mtError,
                            util::mbOK);
        return false;
    }
    const QString base64 = QString::fromLatin1(bild.toBase64());
    db::Connection *c = q->connection();
    // Decides between update and insert, so a teacher who already has a photo row does not get a
    // second one.
    const bool vorhanden =
        c->scalar(QStringLiteral("select count(*) from LehrerFotos where Lehrer_ID=?"), {id}).toInt() > 0;
    const bool ok =
        vorhanden
            ? execute(QStringLiteral("update LehrerFotos set FotoBase64=? where Lehrer_ID=?"), {base64, id})
            : execute(QStringLiteral("insert into LehrerFotos (Lehrer_ID, FotoBase64) values (?, ?)"),
                      {id, base64});
    if (!ok) {
        util::MessageDialog(QStringLiteral("Fehler beim Speichern des Fotos: ") + LastMessage(),
                            util::mtError, util::mbOK);
        return false;
    }
    return true;
}

// Shows the stored photo in a modal viewer and gives it a callback for saving a changed one. False
// means nothing was shown; true says only that the viewer was open, not that a photo was changed.
bool TLehrer::FotoSeparatZeigen(QWidget *parent)
{
    db::Query *q = Datenquelle();
    const QVariant id = leFeld(q, "ID");
    if (id.isNull())
        return false;
    const QByteArray bild = QByteArray::fromBase64(
        q->connection()
            ->scalar(QStringLiteral("select FotoBase64 from LehrerFotos where Lehrer_ID=?"), {id})
            .toString()
            .toLatin1());
    if (bild.isEmpty() || QImage::fromData(bild).isNull())
        return false;
    TViewerForm form(parent);
    form.setWindowTitle(leFeld(q, "NachVorname").toString());
    form.setStream(bild);
    form.setFieldname(QStringLiteral("FotoBase64"));
    form.setAllowModify(MasterdataDarf(kRechtFoto));
    // The ID is captured by value, so a changed photo goes to the teacher it was opened for,
    // wherever the query stands by then. An update is enough, because the photo shown came from an
    // existing row.
    form.setStore([this, id](const QString &, const QString &base64) {
        // The right is asked again where the photo is written.
        if (!MasterdataDarf(kRechtFoto))
            return false;
        if (execute(QStringLiteral("update LehrerFotos set FotoBase64=? where Lehrer_ID=?"), {base64, id}))
            return true;
        util::MessageDialog(QStringLiteral("Fehler beim Speichern des Fotos: ") + LastMessage(),
                            util::mtError, util::mbOK);
        return false;
    });
    ui::execModal(&form);
    return true;
}

namespace {

// Inserts a copy of every row of the query, with the given columns replaced and without the key
// column when it has one (the database gives a new one); values bound.
bool leZeilenKopieren(db::Connection *c, const QString &tabelle, db::Query &quelle, bool mitSchluessel,
                      const std::function<bool(QVariantMap &)> &anpassen, QString &fehler)
{
    // The callback gets the values by column name and may change them; if it returns false, the
    // row is skipped without counting as an error. The first failed insert stops the copy, and
    // rows inserted before it remain until the caller rolls back.
    for (quelle.first(); !quelle.eof(); quelle.next()) {
        QVariantMap werte;
        for (int i = 0; i < quelle.fieldCount(); ++i) {
            Field *f = quelle.field(i);
            // Fields that are not columns of the data, such as calculated ones, cannot be inserted
            // and are left out together with the key.
            if (!f->isDataField() ||
                (mitSchluessel && f->fieldName().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0))
                continue;
            werte.insert(f->fieldName(), f->value());
        }
        if (!anpassen(werte))
            continue;
        QStringList spalten;
        QStringList fragen;
        QVariantList params;
        // Names, placeholders and values are collected in one pass, so their order agrees. The
        // map's keys are case-sensitive: a column replaced by the callback must be spelled as the
        // query returns it, or it would be named twice.
        for (auto it = werte.cbegin(); it != werte.cend(); ++it) {
            spalten.append(it.key());
            fragen.append(QStringLiteral("?"));
            params.append(it.value());
        }
        if (!c->execute(QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(tabelle, spalten.join(QLatin1Char(',')), fragen.join(QLatin1Char(','))),
                        params)) {
            fehler = c->lastErrorText();
            return false;
        }
    }
    return true;
}

} // namespace

// Overwrites the current teacher's master data, then deletes his dependent rows and copies those
// of the source. The row is posted first, the deletes come next, then the term row, and the other
// tables last, because their copies need the term row's new ID.
bool TLehrer::DatenKopieren(int Copy_ID)
{
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    const QVariant id = leFeld(q, "ID");
    // Copying a teacher onto himself is refused: the deletes below would remove the very rows that
    // are to be copied.
    if (!c || id.isNull() || id.toLongLong() == Copy_ID)
        return false;
    auto quelle = NewReadOnlyQuery(c);
    quelle->setSql(QStringLiteral("select * from K_Lehrer where ID=:ID"));
    quelle->setParam(QStringLiteral("ID"), Copy_ID);
    if (!quelle->open() || quelle->isEmpty())
        return false;
    // The row, the deletes and the copies go together or not at all.
    std::unique_ptr<db::Transaction> transaktion;
    // Inside a transaction of the caller no second one is started; commit and rollback are then
    // the caller's business. An own transaction is left uncommitted by the early returns.
    if (!c->inTransaction())
        transaktion = std::make_unique<db::Transaction>(*c);
    if (!q->edit())
        return false;
    // Takes over one field by rule: 0 copies even an empty value, 1 keeps the target's value when
    // the source text is empty, 2 keeps it when the source is null. A field missing on either side
    // is passed over.
    auto nehmen = [&](const char *name, int regel) {
        Field *von = quelle->findField(QLatin1String(name));
        Field *nach = q->findField(QLatin1String(name));
        if (!von || !nach)
            return;
        if ((regel == 1 && von->asString().isEmpty()) || (regel == 2 && von->isNull()))
            return;
        nach->setValue(von->value());
    };
    for (const char *n : {"Vorname", "Nachname", "Geschlecht", "SerNr", "StaatKrz"})
        nehmen(n, 0);
    for (const char *n : {"Anrede", "Titel", "Strassenname", "HausNr", "PLZ", "Tel", "Handy", "EMail",
                          "GrundZugang", "GrundAbgang", "SchulFunktion", "Amtsbezeichnung", "IdentNr1"})
        nehmen(n, 1);
    for (const char *n : {"Geburtsdatum", "DatumZugang", "DatumAbgang"})
        nehmen(n, 2);
    if (!q->post()) {
        q->cancel();
        return false;
    }
    const int sja = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    QString fehler;
    bool ok = true;
    // These tables are emptied for all terms, whereas the term row below goes only for the current
    // one. After a failure the remaining deletes are skipped, so LastMessage still belongs to the
    // failed statement.
    for (const char *t : {"LehrerAnrechnung", "LehrerEntlastung", "LehrerMehrleistung",
                          "LehrerLehramtLehrbef", "LehrerLehramtFachr", "LehrerLehramt"})
        ok = ok && execute(QStringLiteral("delete from %1 where Lehrer_ID=?").arg(QLatin1String(t)), {id});
    ok = ok && execute(QStringLiteral("delete from LehrerAbschnittsdaten where Lehrer_ID=? and "
                                      "Schuljahresabschnitts_ID=?"),
                       {id, sja});
    if (!ok)
        fehler = LastMessage();
    // The copied hours hang off the current teacher's own term row of the same term; the source's
    // row of a term he lacks (always the current one, deleted above) is copied for him first.
    auto eigeneTermZeile = [&](const QVariant &quellZeile) -> QVariant {
        const QVariant termin =
            c->scalar(QStringLiteral("select Schuljahresabschnitts_ID from LehrerAbschnittsdaten where ID=?"),
                      {quellZeile});
        if (db::isNullValue(termin))
            return {};
        auto eigene = [&] {
            return c->scalar(QStringLiteral("select min(ID) from LehrerAbschnittsdaten where Lehrer_ID=? and "
                                            "Schuljahresabschnitts_ID=?"),
                             {id, termin});
        };
        // Looked up before copying, so several source rows of one term share a single term row.
        QVariant ziel = eigene();
        if (!db::isNullValue(ziel))
            return ziel;
        db::Query zeile(c);
        zeile.setSql(QStringLiteral("select * from LehrerAbschnittsdaten where ID=:ID"));
        zeile.setParam(QStringLiteral("ID"), quellZeile);
        if (!zeile.open() || !leZeilenKopieren(
                                 c, QStringLiteral("LehrerAbschnittsdaten"), zeile, true,
                                 [&](QVariantMap &w) {
                                     w.insert(QStringLiteral("Lehrer_ID"), id);
                                     return true;
                                 },
                                 fehler))
            return {};
        return eigene();
    };
    if (ok) {
        // The current term's row comes back as a copy of the source's.
        const QVariant quellTerm = c->scalar(
            QStringLiteral(
                "select min(ID) from LehrerAbschnittsdaten where Lehrer_ID=? and Schuljahresabschnitts_ID=?"),
            {Copy_ID, sja});
        // A source without a row for the current term is no error; there is just nothing to copy.
        if (!db::isNullValue(quellTerm))
            ok = !db::isNullValue(eigeneTermZeile(quellTerm));
    }
    // LehrerLehramt is copied before the two tables whose names extend it, while the deletes above
    // take it last; keep both orders when adding a table.
    for (const char *t : {"LehrerAnrechnung", "LehrerEntlastung", "LehrerMehrleistung", "LehrerLehramt",
                          "LehrerLehramtLehrbef", "LehrerLehramtFachr"}) {
        if (!ok)
            break;
        const QString tabelle = QLatin1String(t);
        db::Query zeilen(c);
        zeilen.setSql(QStringLiteral("select * from %1 where Lehrer_ID=:ID").arg(tabelle));
        zeilen.setParam(QStringLiteral("ID"), Copy_ID);
        if (!zeilen.open()) {
            fehler = zeilen.lastError();
            ok = false;
            break;
        }
        const bool mitSchluessel = zeilen.findField(QStringLiteral("ID")) != nullptr;
        ok = leZeilenKopieren(
            c, tabelle, zeilen, mitSchluessel,
            [&](QVariantMap &w) {
                // Every copy gets the new owner. Rows without a term reference go over as they
                // are; the others have the reference turned to the teacher's own term row, since
                // the source's ID would tie them to the wrong teacher.
                w.insert(QStringLiteral("Lehrer_ID"), id);
                auto it = w.find(QStringLiteral("Abschnitt_ID"));
                if (it == w.end() || db::isNullValue(it.value()))
                    return true;
                const QVariant ziel = eigeneTermZeile(it.value());
                if (db::isNullValue(ziel))
                    return false; // a row of no known term stays with the source
                it.value() = ziel;
                return true;
            },
            fehler);
    }
    // Commits only an own transaction; a failed commit is treated like a failed copy.
    if (!ok || (transaktion && !transaktion->commit())) {
        transaktion.reset();
        util::MessageDialog(QStringLiteral("Die Daten konnten nicht kopiert werden: ") +
                                (fehler.isEmpty() ? c->lastErrorText() : fehler),
                            util::mtError, util::mbOK);
        // The posted values may have been rolled back, so the row is read again to show what the
        // database holds.
        q->refresh();
        return false;
    }
    return true;
}
