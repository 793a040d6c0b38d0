/*
 * Works out from a student's upper-school grades whether the FHR is reached, and stores the
 * result. Grade rows are merged into one row per subject with points, course kind and mark for
 * each half-year; the marked courses are counted, the counts go through the rule texts, and the
 * outcome lands in the FHR row, the student's average and the qualification. Public methods open
 * an Aktion, which holds the transaction and the queued messages, while the lower-case methods do
 * the work inside it and can be combined. A second group works on values read beforehand and
 * leaves out statements that would change nothing.
 */
#include "students/schuelerfhr.h"

#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QProgressBar>
#include <QSet>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/gradenotation.h"
#include "core/util/messagedialog.h"
#include "core/util/tokens.h"
#include "core/util/schoolfunctions.h"
#include "students/pruefungsregeln.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"
#include "ui/timedmessage.h"

namespace schuelerfhr {

// The half-year suffixes in the order of the mark-column numbers 1..8.
const char *const kHalbjahre[8] = {"SII_2_1", "SII_2_1_W", "SII_2_2", "SII_2_2_W",
                                   "SII_3_1", "SII_3_1_W", "SII_3_2", "SII_3_2_W"};

bool istHalbjahr(const QString &suffix)
{
    for (const char *h : kHalbjahre)
        if (suffix == QLatin1String(h))
            return true;
    return false;
}

QString text(const db::Dataset *d, const QString &feld)
{
    // A missing data set, a missing column and a NULL all give the same empty text, so a caller
    // cannot tell them apart.
    const db::Field *f = d ? d->findField(feld) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

void setze(db::Dataset *d, const QString &feld, const QVariant &wert)
{
    // A column the data set does not have is passed over without an error. The data set itself
    // must not be null.
    if (db::Field *f = d->findField(feld))
        f->setValue(wert);
}

bool bearbeiten(db::Dataset *d)
{
    // A row already being edited or inserted is used as it is, so several steps can share one
    // edit. Otherwise edit() alone is not believed: the data set must really have reached the Edit
    // state.
    if (d->state() == db::DatasetState::Edit || d->state() == db::DatasetState::Insert)
        return true;
    return d->edit() && d->state() == db::DatasetState::Edit;
}

// An edit that changed nothing is dropped by the table object: no failure.
bool speichern(db::Dataset *d)
{
    if (d->post())
        return true;
    // A refused post counts as the dropped edit only if the data set is back in Browse and reports
    // no error; a row still in Edit, or an error text, is a failure.
    return d->state() == db::DatasetState::Browse && d->lastError().isEmpty();
}

bool neuOeffnen(db::Dataset *d)
{
    if (!d)
        return false;
    // Needed after each statement that goes past the data set: the rows it holds do not change
    // with an UPDATE or DELETE until they are read again.
    d->close();
    return d->open();
}

// The stages of the qualification phase: one grade level per year or two (a, b).
QStringList stufen()
{
    // Without a school object the school counts as one with a single grade level per year, here as
    // in halbjahrSuffix; the two must agree, or the statements would fetch stages that map to no
    // half-year.
    if (EigeneSchuleObj && EigeneSchuleObj->AnzJGS_Jahr() != 1)
        return {QStringLiteral("SII-2a"), QStringLiteral("SII-2b"), QStringLiteral("SII-3a"),
                QStringLiteral("SII-3b")};
    return {QStringLiteral("SII-2"), QStringLiteral("SII-3")};
}

QString platzhalter(int n)
{
    // For 3 this gives "?,?,?". For 0 it gives an empty text, which would leave "IN ()" in a
    // statement; stufen() has at least two entries.
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QLatin1Char(','));
}

// "SII_2_1", "SII_3_2_W" ... of a section; empty when the section maps to no half-year.
QString halbjahrSuffix(const QString &sekStufe, int abschnitt, const QString &wiederholung)
{
    const QString stufe = sekStufe.trimmed();
    QString suffix;
    // One level per year: "SII-2" with section 1 becomes "SII_2_1", and the section number decides
    // the half of the year. Two levels per year: "SII-3b" is cut to "SII-3" and the letter gives
    // the half, so the result is "SII_3_2" and the section number plays no part.
    if (!EigeneSchuleObj || EigeneSchuleObj->AnzJGS_Jahr() == 1)
        suffix = QString(stufe).replace(QLatin1Char('-'), QLatin1Char('_')) + QLatin1Char('_') +
                 QString::number(abschnitt);
    else
        suffix = stufe.left(5).replace(QLatin1Char('-'), QLatin1Char('_')) + QLatin1Char('_') +
                 (stufe.mid(5, 1) == QLatin1String("a") ? QLatin1Char('1') : QLatin1Char('2'));
    // A repeated half-year has columns of its own: "SII_2_1" becomes "SII_2_1_W".
    if (wiederholung == QLatin1String("+"))
        suffix += QStringLiteral("_W");
    // Anything that can be put together but is not in the list ends here, for example "SII-1" with
    // section 1 as "SII_1_1". Callers take the empty text as a section to be skipped.
    return istHalbjahr(suffix) ? suffix : QString();
}

// The index of a half-year suffix in kHalbjahre, -1 for none.
int halbjahrIndex(const QString &suffix)
{
    // The index is one less than the column number n that RelevanzSpalte takes.
    for (int i = 0; i < 8; ++i)
        if (suffix == QLatin1String(kHalbjahre[i]))
            return i;
    return -1;
}

// One rebuilt subject row; a column not set is NULL.
struct FachZeile
{
    QVariant fachID, fachKrz, sortierung, kursartAllg;
    std::array<QVariant, 8> P, K, H, R; // by half-year index
};

// Which value of a FachZeile a column of SchuelerFHRFaecher takes (as a post finds a field: case
// folded); Keiner for the columns the rebuild leaves NULL.
class FachSpalte
{
public:
    enum Art { Keiner, FachKrz, Sortierung, KursartAllg, P, K, H, R };
    explicit FachSpalte(const QString &name)
    {
        if (name.compare(QLatin1String("FachKrz"), Qt::CaseInsensitive) == 0)
            m_art = FachKrz;
        else if (name.compare(QLatin1String("FSortierung"), Qt::CaseInsensitive) == 0)
            m_art = Sortierung;
        else if (name.compare(QLatin1String("KursartAllg"), Qt::CaseInsensitive) == 0)
            m_art = KursartAllg;
        else if (name.size() > 1) {
            // The first letter names the kind and the rest the half-year: "PSII_2_1_W" is cut to
            // "SII_2_1_W", which is index 1, and the "P" makes it a points column. The index is
            // looked up first, so a short name that only happens to start with P or K stays
            // Keiner.
            const int i = halbjahrIndex(name.mid(1).toUpper());
            const QChar c = name[0].toUpper();
            if (i >= 0) {
                m_index = i;
                m_art = c == QLatin1Char('P')   ? P
                        : c == QLatin1Char('K') ? K
                        : c == QLatin1Char('H') ? H
                        : c == QLatin1Char('R') ? R
                                                : Keiner;
            }
        }
    }
    Art art() const { return m_art; }
    const QVariant &wert(const FachZeile &z) const
    {
        // The method returns a reference, so the empty case needs a value that outlives the call.
        // The other references point into z and live only as long as that row.
        static const QVariant leer;
        switch (m_art) {
        case FachKrz: return z.fachKrz;
        case Sortierung: return z.sortierung;
        case KursartAllg: return z.kursartAllg;
        case P: return z.P[size_t(m_index)];
        case K: return z.K[size_t(m_index)];
        case H: return z.H[size_t(m_index)];
        case R: return z.R[size_t(m_index)];
        case Keiner: break;
        }
        return leer;
    }

private:
    Art m_art = Keiner;
    int m_index = 0;
};

// The rebuilt subject rows of one student, written in one go: one bound INSERT per subject instead
// of a data-set post per grade row (each of which ran the whole post pipeline).
class FachZeilen
{
public:
    // The row of the subject; a new one is made by `anlegen` first.
    template <class Anlegen> FachZeile &zeile(const QVariant &fachID, Anlegen anlegen)
    {
        // Subjects are found by their numeric key. The position is noted before the row is
        // appended, so the first subject gets 0. Use the returned reference before asking for
        // another subject: once more rows come than were reserved, the vector moves them.
        const qint64 id = fachID.toLongLong();
        if (const auto it = m_index.constFind(id); it != m_index.constEnd())
            return m_zeilen[size_t(*it)];
        m_index.insert(id, int(m_zeilen.size()));
        m_zeilen.emplace_back();
        m_zeilen.back().fachID = fachID;
        anlegen(m_zeilen.back());
        return m_zeilen.back();
    }
    // Room for the subjects of so many grade rows (a student has a few dozen): no row is moved.
    void reservieren(qsizetype noten) { m_zeilen.reserve(size_t(std::min<qsizetype>(noten, 64))); }
    int anzahl() const { return int(m_zeilen.size()); }
    const std::vector<FachZeile> &zeilen() const { return m_zeilen; }

    // Values as a post stores them: converted to the column's type, text trimmed (empty: NULL). Every
    // column of the table in each statement, a column not set is NULL (the table has no defaults),
    // several rows per INSERT; the keys follow on from the first one the key manager gives.
    template <class NeueID, class Ausfuehren>
    bool schreiben(const db::Dataset &d, qint64 schuelerID, NeueID neueID, Ausfuehren ausfuehren) const
    {
        // No subjects means success without a statement, and no key is drawn from the key manager.
        if (m_zeilen.empty())
            return true;
        QList<const db::Field *> felder;
        std::vector<FachSpalte> art;
        QStringList spalten;
        for (int i = 0; i < d.fieldCount(); ++i) {
            // The three key columns are left out here because they are put in front by hand below.
            // Columns that are not data fields do not exist in the table and must not appear in
            // the INSERT. The lists felder, art and spalten stay parallel: entry k of each belongs
            // to the same column.
            const db::Field *f = d.field(i);
            static const QStringList eigene{QStringLiteral("ID"), QStringLiteral("Schueler_ID"),
                                            QStringLiteral("Fach_ID")};
            if (f->isDataField() && !eigene.contains(f->fieldName(), Qt::CaseInsensitive)) {
                felder << f;
                art.emplace_back(f->fieldName());
                spalten << f->fieldName();
            }
        }
        qint64 id = neueID();
        // A key the database gives (id <= 0) is left out.
        const bool mitID = id > 0;
        // Prepending in this order gives "ID,Schueler_ID,Fach_ID,...", the order in which the
        // values are bound for each row below. Both places must change together.
        spalten.prepend(QStringLiteral("Fach_ID"));
        spalten.prepend(QStringLiteral("Schueler_ID"));
        if (mitID)
            spalten.prepend(QStringLiteral("ID"));
        const QString tupel = QLatin1Char('(') + platzhalter(int(spalten.size())) + QLatin1Char(')');
        // A student's subjects in one statement, within the 999 parameters older SQLite takes.
        const size_t jeAnweisung = std::clamp<size_t>(999 / size_t(spalten.size()), 1, 16);
        // With 20 subjects and 16 rows per statement the first INSERT takes rows 0 to 15 and the
        // second 16 to 19. A failure in the second leaves the first one written, so the caller's
        // transaction has to take it back.
        for (size_t von = 0; von < m_zeilen.size(); von += jeAnweisung) {
            const size_t bis = std::min(m_zeilen.size(), von + jeAnweisung);
            QVariantList gebunden;
            QStringList tupelListe;
            for (size_t n = von; n < bis; ++n) {
                const FachZeile &z = m_zeilen[n];
                if (mitID)
                    gebunden << id++;
                gebunden << schuelerID << z.fachID;
                for (qsizetype k = 0; k < felder.size(); ++k) {
                    // A value that does not fit its column's type stops the whole rebuild; it is
                    // not replaced by NULL.
                    QVariant wert;
                    if (!felder[k]->convert(art[size_t(k)].wert(z), wert))
                        return false;
                    if (wert.metaType().id() == QMetaType::QString) {
                        const QString t = TrimBlanks(wert.toString());
                        wert = t.isEmpty() ? QVariant() : QVariant(t);
                    }
                    gebunden << wert;
                }
                tupelListe << tupel;
            }
            if (!ausfuehren(QStringLiteral("INSERT INTO SchuelerFHRFaecher (%1) VALUES %2")
                                .arg(spalten.join(QLatin1Char(',')), tupelListe.join(QLatin1Char(','))),
                            gebunden))
                return false;
        }
        return true;
    }

private:
    std::vector<FachZeile> m_zeilen;
    // Holds positions and not pointers, because the rows may move when the vector grows.
    QHash<qint64, int> m_index;
};

// The columns of the grades' read (TSchuelerFHRFaecher::notenLesen), in its order.
enum NotenSpalte {
    nAbschnitt,
    nHochrechnung,
    nWiederholung,
    nFachID,
    nKursart,
    nNote,
    nFachKrz,
    nSortierung,
    nSekStufe
};

// One row per subject, merged over the sections in their order (a later section overwrites).
FachZeilen fachZeilenAusNoten(const db::ResultSet &rs, QProgressBar *fortschritt)
{
    // The bar is optional; NeuAufbauenWennGeaendert passes none.
    if (fortschritt) {
        fortschritt->setRange(0, int(rs.rows.size()));
        fortschritt->setValue(0);
    }
    FachZeilen zeilen;
    zeilen.reservieren(rs.rows.size());
    // The rows of one section follow each other: its half-year is found once.
    QString stufe, wiederholung;
    // -1 in abschnitt means that no section has been looked up yet, -1 in halbjahr that the
    // current section maps to no half-year.
    int abschnitt = -1, halbjahr = -1;
    for (const QVariantList &r : rs.rows) {
        if (fortschritt)
            fortschritt->setValue(fortschritt->value() + 1);
        const QString kursart = r.value(nKursart).toString().trimmed();
        // Courses that do not count for the Abitur, and the kind VTF, are dropped before a subject
        // row is made for them; a subject taken only in such courses gets no row at all.
        if (!IstAbiturkursart(kursart) || kursart == QLatin1String("VTF"))
            continue;
        const QString s = r.value(nSekStufe).toString(), w = r.value(nWiederholung).toString();
        const int a = r.value(nAbschnitt).toInt();
        // All three values are compared because a repeated section can have the same stage and
        // number as the first one and differs only in the repeat mark.
        if (abschnitt < 0 || a != abschnitt || s != stufe || w != wiederholung) {
            stufe = s;
            wiederholung = w;
            abschnitt = a;
            halbjahr = halbjahrIndex(halbjahrSuffix(s, a, w));
        }
        // Skipped before zeile() is called, so that a section without a half-year does not create
        // an empty subject row.
        if (halbjahr < 0)
            continue;
        // The callback runs only for the first grade row of a subject. Short name and sort number
        // therefore come from that row, while the values below are set again by each later row.
        FachZeile &z = zeilen.zeile(r.value(nFachID), [&](FachZeile &neu) {
            neu.fachKrz = r.value(nFachKrz);
            // The grids list the subjects in the upper-school order.
            neu.sortierung = r.value(nSortierung);
        });
        const size_t h = size_t(halbjahr);
        z.kursartAllg = LKGKVonKursart(kursart);
        const QString note = r.value(nNote).toString().trimmed();
        // Only a mark that turns into a whole number of 0 or more sets the points. Otherwise P
        // keeps what it has: NULL, or the points of an earlier section that maps to the same
        // half-year.
        if (!note.isEmpty()) {
            bool ok = false;
            const int punkte = NoteZuPunkte(note).toInt(&ok);
            if (ok && punkte >= 0)
                z.P[h] = QString::number(punkte);
        }
        z.K[h] = kursart;
        z.H[h] = r.value(nHochrechnung);
        // A rebuilt course starts uncounted: zaehlen() takes only "+" and "D". Marks the user had
        // set are gone after a rebuild and have to be set anew.
        z.R[h] = QStringLiteral("-");
    }
    return zeilen;
}

// A value as the rebuild's INSERT stores it, for comparing: text trimmed, empty text NULL.
QVariant wieGespeichert(const QVariant &v)
{
    if (v.metaType().id() != QMetaType::QString)
        return v;
    const QString t = v.toString();
    // If neither end can be trimmed, the value goes back as it is and no new text is made.
    // Otherwise "  GK " becomes "GK" and a text of blanks becomes NULL.
    if (!t.isEmpty() && t.front().unicode() > 0x20 && t.back().unicode() > 0x20)
        return v;
    const QString g = TrimBlanks(t);
    return g.isEmpty() ? QVariant() : QVariant(g);
}

// Per stored column of the subject rows what the rebuild gives it; the key, the student, the marks
// and the general course kind are not compared (a run sets the last two).
struct Vergleichsspalten
{
    // The column names in their order serve as the key of the cached set in vergleichsspalten().
    QStringList namen;
    std::vector<std::pair<int, FachSpalte>> spalten;
    // Stays -1 when the rows come without the column; the comparison then counts as different and
    // the rows are rebuilt.
    int fachID = -1;
};

// Every student's subject rows come with the same columns: they are sorted out once.
const Vergleichsspalten &vergleichsspalten(const QList<db::ColumnInfo> &columns)
{
    // One set is kept and reused as long as names and order are the same. The reference that is
    // returned refers to this one object, so a call with other columns changes it under an earlier
    // caller.
    static Vergleichsspalten v;
    bool gleich = v.namen.size() == columns.size();
    for (qsizetype i = 0; gleich && i < columns.size(); ++i)
        gleich = v.namen[i] == columns[i].name;
    if (gleich)
        return v;
    v = {};
    for (int i = 0; i < columns.size(); ++i) {
        const QString &name = columns[i].name;
        v.namen << name;
        if (name.compare(QLatin1String("Fach_ID"), Qt::CaseInsensitive) == 0) {
            v.fachID = i;
            continue;
        }
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("Schueler_ID"), Qt::CaseInsensitive) == 0)
            continue;
        FachSpalte sp(name);
        // Columns of the kind Keiner stay in the list on purpose: their value is NULL, so
        // something stored in a column that the rebuild leaves NULL counts as a difference.
        if (sp.art() != FachSpalte::R && sp.art() != FachSpalte::KursartAllg)
            v.spalten.emplace_back(i, sp);
    }
    return v;
}

// FHRWertGleich(gespeichert, wieGespeichert(neu)) without the copy: asked for every column of
// every subject row of a rerun.
bool gleichWieGespeichert(const QVariant &gespeichert, const QVariant &neu)
{
    // Numbers and other non-texts need no trimming and go through the common comparison.
    if (neu.metaType().id() != QMetaType::QString)
        return FHRWertGleich(gespeichert, neu);
    // A view on the text inside neu; trimming only moves its ends, and neu must stay alive and
    // unchanged meanwhile.
    QStringView t = *static_cast<const QString *>(neu.constData());
    while (!t.isEmpty() && t.front().unicode() <= 0x20)
        t = t.sliced(1);
    while (!t.isEmpty() && t.back().unicode() <= 0x20)
        t.chop(1);
    if (t.isEmpty()) // stored as NULL
        return gespeichert.isNull();
    // The stored value must be a text as well: a stored number 5 and the text "5" are different
    // here. That leads to a rebuild at worst, never to a change that goes unnoticed.
    return !gespeichert.isNull() && gespeichert.metaType().id() == QMetaType::QString &&
           *static_cast<const QString *>(gespeichert.constData()) == t;
}

// Messages wait until the action's transaction has ended.
struct Meldung
{
    QString text;
    int typ;
};

struct Zustand
{
    // Counts the Aktion objects that are alive inside each other; the outermost one finds 0.
    int tiefe = 0;
    std::vector<Meldung> meldungen;
};

Zustand &zustand()
{
    // One state for the whole program, shared by the FHR row and the subject rows, so that nested
    // actions of both classes collect their messages in one list.
    static Zustand z;
    return z;
}

void melden(const QString &text, int typ)
{
    // Only queues the text. It is shown when the outermost Aktion ends, so this has to be called
    // while one is open; otherwise the text waits for the next one.
    zustand().meldungen.push_back({text, typ});
}

// One user action: a transaction of its own (unless the caller has one). When it does not end
// well, pending edits are cancelled, the transaction rolled back and both row sets read again, so
// no half-set row is left for a later post.
class Aktion
{
public:
    Aktion(db::Query *fhr, db::Query *faecher) : m_fhr(fhr), m_faecher(faecher)
    {
        // The old value decides: only the object that raises the depth from 0 to 1 is the
        // outermost. The inner ones neither save pending edits nor show messages.
        m_aussen = zustand().tiefe++ == 0;
        // The user's pending edits are saved first: a failure of the action must not take them along.
        if (m_aussen)
            for (db::Query *q : {fhr, faecher})
                if (q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert) &&
                    !speichern(q))
                    m_bereit = false;
        // Either query can give the connection. With both null no transaction is started and the
        // object serves only to collect messages.
        db::Query *q = fhr ? fhr : faecher;
        // If a transaction is already running, m_tx stays empty; ende() then commits nothing, and
        // the owner of that transaction decides about the writes.
        if (m_bereit && q && q->connection() && !q->connection()->inTransaction())
            m_tx.emplace(*q->connection());
    }
    ~Aktion()
    {
        // The order matters: first the pending edits are dropped, then the transaction is rolled
        // back, and only then are the rows read, or they would still show the withdrawn values. If
        // the user's edit could not be saved at the start, nothing is touched and the edit stays
        // open.
        if (!m_fertig && m_bereit) {
            for (db::Query *q : {m_fhr, m_faecher})
                if (q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert))
                    q->cancel();
            m_tx.reset();
            for (db::Query *q : {m_fhr, m_faecher})
                if (q && q->isActive())
                    neuOeffnen(q);
        }
        --zustand().tiefe;
        if (m_aussen) {
            // The list is taken over and emptied before the first dialog appears, so an action
            // begun while a dialog is open starts with an empty list and does not show these texts
            // again.
            std::vector<Meldung> meldungen;
            meldungen.swap(zustand().meldungen);
            for (const Meldung &m : meldungen)
                util::MessageDialog(m.text, m.typ, util::mbOK);
        }
    }
    Aktion(const Aktion &) = delete;
    Aktion &operator=(const Aktion &) = delete;

    // False when a pending edit could not be saved: the action does not start.
    bool bereit() const { return m_bereit; }
    bool ende(bool ok)
    {
        // A failed commit turns the result into false, and the destructor then undoes the action
        // like any other failure. Callers must use the returned value and not the one they passed
        // in. Without a call to ende(true) the action counts as failed, so an early return is
        // enough to undo it.
        if (ok && m_tx)
            ok = m_tx->commit();
        m_fertig = ok;
        return ok;
    }

private:
    db::Query *m_fhr;
    db::Query *m_faecher;
    std::optional<db::Transaction> m_tx;
    bool m_aussen = false;
    bool m_bereit = true;
    bool m_fertig = false;
};

class Sanduhr
{
public:
    Sanduhr()
    {
        // Without a GUI application there is no cursor to change. m_an makes sure that only a
        // cursor that was set is taken back; Qt stacks override cursors, so nested objects do no
        // harm.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_an = true;
        }
    }
    ~Sanduhr()
    {
        if (m_an)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_an = false;
};

class OhneAnzeige
{
public:
    // Bound to the scope so that the display comes back on each early return of the loops using
    // it. The data set must not be null.
    explicit OhneAnzeige(db::Dataset *d) : m_d(d) { m_d->disableControls(); }
    ~OhneAnzeige() { m_d->enableControls(); }

private:
    db::Dataset *m_d;
};

using Schuelerdaten = TFHRSchuelerdaten;

// "+0" in the statements on a student's sections: without table statistics SQLite would take the
// term's index and scan the whole term instead of the student's few sections.
Schuelerdaten schuelerLesen(db::Connection &c, qint64 id)
{
    // The LEFT JOIN keeps a student who has no section in his current term; the regulation is then
    // empty while term and grade level are filled. If the statement fails or the student is not
    // found, the default values go back without a message.
    Schuelerdaten s;
    db::ResultSet rs;
    if (c.select(
            QStringLiteral("SELECT S.Schuljahresabschnitts_ID, S.Jahrgang_ID, S.ASDJahrgang, A.PruefOrdnung "
                           "FROM Schueler S LEFT JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID=S.ID "
                           "AND A.Schuljahresabschnitts_ID+0=S.Schuljahresabschnitts_ID AND A.WechselNr=0 "
                           "WHERE S.ID=? ORDER BY A.ID"),
            rs, {id}) &&
        !rs.rows.isEmpty()) {
        // Several sections can match; they are ordered by key and the first one counts.
        const QVariantList &r = rs.rows.first();
        s.abschnittID = r.value(0).toLongLong();
        s.jahrgangID = r.value(1).toLongLong();
        s.asdJahrgang = r.value(2).toString();
        s.pruefOrdnung = r.value(3).toString();
    }
    return s;
}

bool gesperrt(TSchueler *s)
{
    // Without a student object, during a total deletion and in automatic runs the lock is not
    // asked for at all.
    return s && !s->LoescheTotal && !s->Automatic && s->Gesperrt();
}

const QString kGesperrt = QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist gesperrt");

// ergebnis() fills this by position, so the order of the members is part of the contract: fDefLK
// stands before fDefGK, the other way round than the sums and the counts.
struct Zaehlung
{
    int fSumGK = 0, fSumLK = 0, fAnzGK = 0, fAnzLK = 0, fDefLK = 0, fDefGK = 0;
    // Doubled points of the project course; 0 without one, -1 when it counted nothing.
    int FPX_Zusatz = 0;
};

// Counts the marked courses of the rows in their order; a "D" becomes "+" again, and under the
// KL regulation the best basic course counts twice and gets the "D".
Zaehlung zaehlen(std::vector<TFHRFachStand> &zeilen, const QString &prfOrdnung)
{
    Zaehlung z;
    // Starting at 0 with a strict comparison means that a course with 0 points never becomes the
    // best one; if no basic course has more, no "D" is given.
    int besterWert = 0;
    int besteZeile = -1, besteSpalte = 0;
    int bonus = -1;
    bool projektGefunden = false;
    for (size_t i = 0; i < zeilen.size(); ++i) {
        TFHRFachStand &f = zeilen[i];
        bool projekt = false;
        // Only the first project subject in row order is treated as the project course. A further
        // one is counted like an ordinary subject.
        if (!projektGefunden && f.projektfach)
            projekt = projektGefunden = true;
        bool projektGezaehlt = false;
        // Runs from the latest column back to the earliest. That decides two things: the project
        // course takes its latest marked half-year with points, and of equally good basic courses
        // in one subject the later one gets the "D".
        for (int n = 8; n >= 1; --n) {
            QString &marke = f.R[size_t(n - 1)];
            if (marke == QLatin1String("D"))
                marke = QStringLiteral("+");
            if (marke != QLatin1String("+"))
                continue;
            const QString pText = f.P[size_t(n - 1)].trimmed();
            int punkte = 0;
            // A marked course without points counts as a course with 0 points and therefore as a
            // deficit. One whose points are not a whole number is left out of all sums and counts.
            if (!pText.isEmpty()) {
                bool ganz = false;
                punkte = pText.toInt(&ganz);
                if (!ganz)
                    continue;
            }
            if (projekt) {
                // The project course counts once, as two basic courses. With 11 points bonus is 22
                // and fAnzGK grows by 2; with 4 points bonus is 8 and fDefGK grows by 2 as well.
                // The points do not go into fSumGK: regelnAuswerten adds them after the sum rule.
                if (!projektGezaehlt && punkte > 0) {
                    bonus = punkte * 2;
                    z.fAnzGK += 2;
                    if (punkte <= 4)
                        z.fDefGK += 2;
                    projektGezaehlt = true;
                }
                continue;
            }
            // Kinds beginning with "LK" are counted apart, everything else goes to the basic
            // courses. Up to 4 points are a deficit in both groups.
            if (f.K[size_t(n - 1)].startsWith(QLatin1String("LK"))) {
                z.fSumLK += punkte;
                ++z.fAnzLK;
                if (punkte <= 4)
                    ++z.fDefLK;
            } else {
                z.fSumGK += punkte;
                // Strictly greater, so the first best course met keeps its place when a later row
                // has the same points.
                if (punkte > besterWert) {
                    besterWert = punkte;
                    besteZeile = int(i);
                    besteSpalte = n;
                }
                ++z.fAnzGK;
                if (punkte <= 4)
                    ++z.fDefGK;
            }
        }
    }
    // bonus is still -1 if the project subject had no marked half-year with points.
    if (projektGefunden)
        z.FPX_Zusatz = bonus;
    // The points are added a second time, but the number of courses stays: a sum of 60 with a best
    // course of 13 becomes 73. The "D" records which course was doubled, and the next count turns
    // it back before choosing again.
    if (prfOrdnung == QLatin1String("APO-WbK-00/KL") && besteZeile >= 0) {
        z.fSumGK += besterWert;
        zeilen[size_t(besteZeile)].R[size_t(besteSpalte - 1)] = QStringLiteral("D");
    }
    return z;
}

// The server's rule texts on the counts. zeileBereit is asked after the first rule (the FHR row
// must be there to take the result). A rule that does not compile or gives no number stops here,
// its key named.
std::optional<TFHRErgebnis> regelnAuswerten(const Zaehlung &z, const QString &prfOrdnung, qint64 s_id,
                                            const std::function<bool()> &zeileBereit,
                                            TRegelTexte *texte = nullptr)
{
    // Each rule is loaded for its group and key and then evaluated with the arguments. A failure
    // is queued as a message and gives no value, which ends the whole evaluation at the place of
    // the call.
    const auto regel =
        [&prfOrdnung, texte](const char *gruppe, const char *krz,
                             const std::vector<formula::Variant> &argumente) -> std::optional<double> {
        const QString k = QString::fromLatin1(krz);
        RegelLaden(prfOrdnung, QString::fromLatin1(gruppe), k, QStringLiteral("FHR"), texte);
        const TRegelErgebnis e = RegelAuswerten(k, argumente);
        if (!e.ok) {
            melden(e.meldung, util::mtError);
            return std::nullopt;
        }
        return e.wert;
    };
    const auto zahl = [](int n) { return formula::Variant(double(n)); };

    TFHRErgebnis e;
    const auto kurse = regel("A", "AnzRelKurse", {zahl(z.fAnzGK), zahl(z.fAnzLK)});
    // If zeileBereit refuses, the evaluation ends without a message of its own.
    if (!kurse || !zeileBereit())
        return std::nullopt;
    e.AnzRelOK = RegelGerundet(*kurse);
    e.AnzRelGK = z.fAnzGK;
    e.AnzRelLK = z.fAnzLK;
    e.AnzDefGK = z.fDefGK;
    e.AnzDefLK = z.fDefLK;

    const auto defizite = regel("A", "AnzDefKurse", {zahl(z.fDefGK), zahl(z.fDefLK)});
    if (!defizite)
        return std::nullopt;
    // Two steps: a first rule that gives something other than 0 settles the deficits as acceptable
    // with the value 1, and only a 0 makes the second rule decide.
    if (RegelGerundet(*defizite) != 0) {
        e.AnzDefOK = 1;
    } else {
        const auto defOK = regel("A", "AnzDefOK", {zahl(z.fDefGK), zahl(z.fDefLK)});
        if (!defOK)
            return std::nullopt;
        e.AnzDefOK = RegelGerundet(*defOK);
    }

    const auto summeGK = regel("G", "ZulBerSumme", {zahl(z.fSumGK), formula::Variant(qint32(s_id))});
    if (!summeGK)
        return std::nullopt;
    e.SummeGK = RegelGerundet(*summeGK);
    // The doubled project points are added to the result of the rule and not to its argument: a
    // rule result of 60 and a bonus of 22 give 82. The values 0 and -1 add nothing.
    if (z.FPX_Zusatz >= 1)
        e.SummeGK += z.FPX_Zusatz;
    const auto summeLK = regel("L", "ZulBerSumme", {zahl(z.fSumLK)});
    if (!summeLK)
        return std::nullopt;
    e.SummeLK = RegelGerundet(*summeLK);

    const auto entscheidung = regel("A", "ZulEntscheidung", {zahl(e.SummeGK), zahl(e.SummeLK)});
    if (!entscheidung)
        return std::nullopt;
    // All three conditions must hold: a positive decision on the sums, enough relevant courses and
    // acceptable deficits. SummenOK keeps the decision on the sums alone, so it can be positive
    // while erreicht is false.
    e.erreicht = RegelPositiv(*entscheidung) && e.AnzRelOK > 0 && e.AnzDefOK > 0;
    e.SummenOK = RegelGerundet(*entscheidung);
    // When the goal is missed the last two rules are not asked, and total, grade and average keep
    // the values a fresh TFHRErgebnis starts with.
    if (e.erreicht) {
        const auto punkte = regel("A", "GesPunktZahl", {zahl(e.SummeGK), zahl(e.SummeLK)});
        if (!punkte)
            return std::nullopt;
        const int gesamt = RegelGerundet(*punkte);
        e.GesamtPunktzahl = gesamt;
        const auto note = regel("A", "GesNote", {zahl(gesamt)});
        if (!note)
            return std::nullopt;
        // The grade is kept in two forms: cut to three characters for the FHR row, and as the full
        // number from which the average's text is made.
        e.Note = RegelErsteDreiZeichen(*note);
        e.durchschnitt = *note;
    }
    return e;
}

} // namespace schuelerfhr

namespace fhrh = schuelerfhr;

// ---------------------------------------------------------------- TSchuelerFHR

TSchuelerFHR::TSchuelerFHR(db::Query *query) : TSchuelerAbhaengigeDaten(query) {}

TSchuelerFHR::~TSchuelerFHR() = default;

QString TSchuelerFHR::RelevanzSpalte(int n, const QString &vorher)
{
    // For n=3 this gives "RSII_2_2"; a number outside 1 to 8 gives back what the caller passed.
    // Elsewhere the first letter is cut off and replaced to reach the P, K or J column of the same
    // half-year, so the prefix must stay one letter long.
    if (n < 1 || n > 8)
        return vorher;
    return QLatin1Char('R') + QLatin1String(fhrh::kHalbjahre[n - 1]);
}

QString TSchuelerFHR::DurchschnittText(double x)
{
    // One German formatter: the grade text never depends on the locale of the process.
    QLocale deutsch(QLocale::German, QLocale::Germany);
    deutsch.setNumberOptions(QLocale::OmitGroupSeparator);
    // Cut, not rounded: 2.35 becomes "2,35" and then "2,3". A whole 2 comes out as "2" and needs
    // the ",0" to become "2,0". The 15 digits swallow the noise of binary fractions:
    // 1.9999999999999998 is written as "2" and not cut to "1,9".
    QString t = deutsch.toString(x, 'g', 15);
    if (!t.contains(QLatin1Char(',')))
        t += QStringLiteral(",0");
    // Like the grade itself: one decimal, cut (the columns hold four characters).
    return t.left(3);
}

void TSchuelerFHR::Lese_Daten(qint64 id)
{
    fhrh::Aktion a(Datenquelle(), fFHRFaecher ? fFHRFaecher->Datenquelle() : nullptr);
    if (!a.bereit())
        return;
    // The method returns nothing, so a failure shows only in the action being undone and in the
    // messages queued meanwhile.
    a.ende(lesen(id));
}

bool TSchuelerFHR::lesen(qint64 id, bool mitFaechern, bool ordnungGesetzt)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    // A student who is already shown is not read again; only his subject rows are looked at.
    // Parameters: mitFaechern false leaves the subject rows alone, ordnungGesetzt true keeps the
    // regulation the caller has put into fPrfOrdnung.
    if (!ZeigtID(id)) {
        setGeladeneID(id);
        oeffnenMitID(id);
        if (!q->isActive())
            return false;
        TSchueler *s = Schueler();
        if (!ordnungGesetzt) {
            // The key of the current student when the list stands on him.
            fPrfOrdnung.clear();
            // The list's record is used only if its ID is the one asked for; if it stands on
            // another student, or lacks the column, the regulation is read from the database.
            if (s && s->Datenquelle() && s->Datenquelle()->isActive() &&
                fhrh::text(s->Datenquelle(), QStringLiteral("ID")).toLongLong() == id &&
                s->Datenquelle()->findField(QStringLiteral("PruefOrdnung")))
                fPrfOrdnung = fhrh::text(s->Datenquelle(), QStringLiteral("PruefOrdnung"));
            else if (q->connection())
                fPrfOrdnung = fhrh::schuelerLesen(*q->connection(), id).pruefOrdnung;
        }
        // A student without a row gets one, except when he is locked or being deleted altogether.
        // The new row is posted with the student key alone and read again before the half-years
        // are entered, so that they are written to the stored row.
        if (q->isEmpty() && !fhrh::gesperrt(s) && !(s && s->LoescheTotal)) {
            if (!q->append())
                return false;
            fhrh::setze(q, QStringLiteral("Schueler_ID"), id);
            if (!fhrh::speichern(q))
                return false;
            if (!fhrh::neuOeffnen(q) || !halbjahreEintragen())
                return false;
        }
    }
    return !mitFaechern || !fFHRFaecher || fFHRFaecher->lesen(id);
}

bool TSchuelerFHR::DatenAktualisieren(qint64 s_id, const QString &prfOrdnung, bool alle)
{
    // No regulation means that there is nothing to calculate; that counts as success.
    if (prfOrdnung.isEmpty())
        return true;
    if (fhrh::gesperrt(Schueler())) {
        util::MessageDialog(fhrh::kGesperrt, util::mtInformation, util::mbOK);
        return false;
    }
    fhrh::Sanduhr sanduhr;
    fhrh::Aktion a(Datenquelle(), fFHRFaecher ? fFHRFaecher->Datenquelle() : nullptr);
    if (!a.bereit())
        return false;
    // Set before lesen(), which is told by its last argument not to replace it.
    fPrfOrdnung = prfOrdnung;
    // Subject rows about to be rebuilt are not read first.
    const bool neuAufbau = alle && fFHRFaecher;
    // The row reset and its half-years entered in one statement, then read once (a student
    // without a row gets it there).
    if (!neuEintragen(s_id))
        return a.ende(false);
    // The UPDATE went past the open data set, so it is closed here and lesen() fetches the new
    // values.
    if (Datenquelle() && Datenquelle()->isActive())
        Datenquelle()->close();
    if (!lesen(s_id, !neuAufbau, true))
        return a.ende(false);
    if (neuAufbau) {
        // The subject object keeps its own copy of the regulation; it has to be set before the
        // rebuild.
        fFHRFaecher->fPrfOrdnung = prfOrdnung;
        int neu = 0;
        if (!fFHRFaecher->neuAufbauen(s_id, neu))
            return a.ende(false);
        // Only queued: the dialog appears once the transaction has ended, and the missing courses
        // do not make the action fail.
        if (neu == 0 && fShowMsg)
            fhrh::melden(QStringLiteral("Keine Daten geholt, bitte überprüfen Sie die Kursarten"),
                         util::mtWarning);
    }
    return a.ende(true);
}

bool TSchuelerFHR::DatenZuruecksetzen(QChar modus)
{
    fhrh::Aktion a(Datenquelle(), nullptr);
    if (!a.bereit())
        return false;
    return a.ende(zuruecksetzen(modus));
}

namespace schuelerfhr {

// The assignments that clear the results; 'T' also clears the half-years, 'A' makes them
// positive again.
QStringList ruecksetzung(QChar modus)
{
    // The form "Column=NULL" without blanks is relied on elsewhere: ZeilenSpalten and
    // NeuEintragenImSpeicher cut the name off at "=", and neuEintragen removes entries by the
    // exact text.
    QStringList teile{QStringLiteral("FHRErreicht=NULL"),     QStringLiteral("SummeGK=NULL"),
                      QStringLiteral("SummeLK=NULL"),         QStringLiteral("SummenOK=NULL"),
                      QStringLiteral("AnzRelLK=NULL"),        QStringLiteral("AnzRelGK=NULL"),
                      QStringLiteral("AnzRelOK=NULL"),        QStringLiteral("AnzDefLK=NULL"),
                      QStringLiteral("AnzDefGK=NULL"),        QStringLiteral("AnzDefOK=NULL"),
                      QStringLiteral("GesamtPunktzahl=NULL"), QStringLiteral("Note=NULL")};
    for (int n = 1; n <= 8; ++n) {
        // Turns the mark column into the year column, "RSII_2_1" into "JSII_2_1". Any mode other
        // than 'T' and 'A' leaves the years alone.
        const QString j = QLatin1Char('J') + TSchuelerFHR::RelevanzSpalte(n).mid(1);
        if (modus == QLatin1Char('T'))
            teile << QStringLiteral("%1=NULL").arg(j);
        else if (modus == QLatin1Char('A'))
            teile << QStringLiteral("%1=ABS(%1)").arg(j);
    }
    return teile;
}

// Year, weighting and section number of one upper-school section, by column.
void halbjahrEintragen(QMap<QString, QVariant> &werte, const QVariant &sekStufe, const QVariant &jahr,
                       const QVariant &abschnitt, const QVariant &wiederholung, const QVariant &wertung)
{
    // "SII-2" with section 1 fills JSII_2_1, WSII_2_1 and ASII_2_1. Inserting replaces an earlier
    // entry, so the order of the calls decides which section stays.
    const QString suffix = halbjahrSuffix(sekStufe.toString(), abschnitt.toInt(), wiederholung.toString());
    if (suffix.isEmpty())
        return;
    werte.insert(QLatin1Char('J') + suffix, jahr);
    werte.insert(QLatin1Char('W') + suffix, wertung);
    werte.insert(QLatin1Char('A') + suffix, abschnitt);
}

// Year, weighting and section number of each upper-school section of the student, by column
// (a later section of the same half-year wins). False when the statement failed (message given).
bool halbjahreLesen(db::Connection &c, qint64 id, QMap<QString, QVariant> &werte)
{
    const QStringList st = stufen();
    // The student key is bound first because its placeholder stands before the list of stages in
    // the statement.
    QVariantList parameter{id};
    for (const QString &s : st)
        parameter << s;
    db::ResultSet rs;
    if (!c.select(QStringLiteral(
                      "SELECT SJA.Jahr, SJA.Abschnitt, A.Wiederholung, A.SemesterWertung, JG.SekStufe FROM "
                      "SchuelerLernabschnittsdaten A, EigeneSchule_Jahrgaenge JG, Schuljahresabschnitte SJA "
                      "WHERE A.Schueler_ID=? AND JG.ID=A.Jahrgang_ID AND JG.SekStufe IN (%1) AND "
                      "SJA.ID=A.Schuljahresabschnitts_ID ORDER BY SJA.Jahr, SJA.Abschnitt")
                      .arg(platzhalter(int(st.size()))),
                  rs, parameter)) {
        melden(c.lastErrorText(), util::mtError);
        return false;
    }
    for (const QVariantList &r : rs.rows)
        halbjahrEintragen(werte, r.value(4), r.value(0), r.value(1), r.value(2), r.value(3));
    return true;
}

} // namespace schuelerfhr

bool TSchuelerFHR::zuruecksetzen(QChar modus)
{
    // Works on the student whose rows are loaded, not on one passed in, and reads the row again
    // because the statement bypassed the data set.
    if (!execute(QStringLiteral("UPDATE SchuelerFHR SET %1 WHERE Schueler_ID=?")
                     .arg(fhrh::ruecksetzung(modus).join(QStringLiteral(", "))),
                 {GeladeneID()}))
        return false;
    return fhrh::neuOeffnen(Datenquelle());
}

bool TSchuelerFHR::neuEintragen(qint64 s_id)
{
    db::Query *q = Datenquelle();
    if (!q || !q->connection())
        return false;
    QMap<QString, QVariant> halbjahre;
    if (!fhrh::halbjahreLesen(*q->connection(), s_id, halbjahre))
        return false;
    QStringList teile = fhrh::ruecksetzung(QLatin1Char('T'));
    QVariantList werte;
    // Runs through the map once for both lists, so the placeholders and the values have the same
    // order; the student key for the WHERE follows last. For a half-year that was found,
    // "JSII_2_1=NULL" is replaced by "JSII_2_1=?", since a column may not be assigned twice.
    for (auto it = halbjahre.constBegin(); it != halbjahre.constEnd(); ++it) {
        // The column's own "=NULL" of the reset gives way to the half-year's value.
        teile.removeAll(it.key() + QStringLiteral("=NULL"));
        teile << it.key() + QStringLiteral("=?");
        werte << it.value();
    }
    werte << s_id;
    // A student without a row changes 0 rows; that is no failure, because lesen() then appends
    // one. The student is marked as edited only when a row was really updated.
    qint64 geaendert = 0;
    if (!execute(QStringLiteral("UPDATE SchuelerFHR SET %1 WHERE Schueler_ID=?")
                     .arg(teile.join(QStringLiteral(", "))),
                 werte, &geaendert))
        return false;
    // As a post of the row would.
    if (auto *s = dynamic_cast<TSchueler *>(Parent); s && geaendert > 0)
        s->BearbAkt = true;
    return true;
}

namespace schuelerfhr {

// Two keys no database collation takes for equal: letters and digits only, different even when
// case and trailing blanks are ignored.
bool sicherVerschieden(const QString &a, const QString &b)
{
    // Gives an empty text for a key that cannot be judged. "FHR" and "fhr " are reduced to the
    // same text and are not surely different; "A-1" contains a hyphen and is never surely
    // different from anything. A false answer therefore means only that the two might be equal.
    const auto einfach = [](QString t) {
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        for (const QChar c : std::as_const(t))
            if (c.unicode() > 127 || !c.isLetterOrNumber())
                return QString();
        return t.toLower();
    };
    const QString x = einfach(a), y = einfach(b);
    return !x.isEmpty() && !y.isEmpty() && x != y;
}

// Whether the FHR qualification's two statements would change nothing on the sections as read:
// no section of the term without a qualification, the term's sections holding exactly the key as
// set, no other section holding a key the database could take for it.
bool abschlussGesetzt(db::Dataset &optionen, const QString &pruefOrdnung, const QString &asdJahrgang,
                      qint64 aktAbschnittID, const TFHRGespeichert &g)
{
    QString krz, abgangsart;
    // The key found when the values were read is preferred; otherwise it is searched for in the
    // options. If there is none, the answer is false and the caller goes the normal way.
    if (g.abschlussKrz)
        krz = *g.abschlussKrz;
    else if (!AbschlussOptionSuchen(optionen, pruefOrdnung, QStringLiteral("FHR"), asdJahrgang, krz, abgangsart))
        return false;
    if (krz.isEmpty())
        return false;
    // When in doubt the answer is false: that costs two statements, while a wrong true would leave
    // out a change that is needed. A NULL matters only in the current term. The key itself is
    // right only there and with the kind 1. A foreign key is accepted only if no collation could
    // take it for ours.
    for (const TFHRAbschnitt &a : g.abschnitte) {
        const bool imTermin = a.abschnittID == aktAbschnittID;
        if (a.abschluss.isNull()) {
            if (imTermin)
                return false;
        } else if (FHRWertGleich(a.abschluss, krz)) {
            if (!imTermin || !FHRWertGleich(a.abschlussArt, 1))
                return false;
        } else if (a.abschluss.metaType().id() != QMetaType::QString ||
                   !sicherVerschieden(a.abschluss.toString(), krz)) {
            return false;
        }
    }
    return true;
}

} // namespace schuelerfhr

bool FHRWertGleich(const QVariant &gespeichert, const QVariant &neu)
{
    // NULL equals only NULL, not an empty text or 0.
    if (gespeichert.isNull() || neu.isNull())
        return gespeichert.isNull() && neu.isNull();
    // Integers are compared by value whatever their width, so an Int 5 equals a LongLong 5. A
    // number and a text are never equal, 5 and "5" included; the caller then writes the value,
    // which does no harm.
    const auto ganz = [](const QVariant &v) {
        const int t = v.metaType().id();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
               t == QMetaType::ULongLong;
    };
    if (ganz(gespeichert) && ganz(neu))
        return gespeichert.toLongLong() == neu.toLongLong();
    const int text = QMetaType::QString;
    return gespeichert.metaType().id() == text && neu.metaType().id() == text &&
           gespeichert.toString() == neu.toString();
}

bool TSchuelerFHR::AbschnitteLesen(db::Connection &c, qint64 s_id, QVariantList &schueler,
                                   std::vector<TFHRAbschnitt> &abschnitte)
{
    // Both results are emptied first, so they hold nothing of another student if the statement
    // fails.
    schueler.clear();
    abschnitte.clear();
    // The grade levels are compared by the database, as the rebuild's own statements compare them.
    const QStringList st = fhrh::stufen();
    // The stages come before the student key here, the other way round than in halbjahreLesen,
    // because the CASE in the column list stands before the WHERE.
    QVariantList werte(st.begin(), st.end());
    werte << s_id;
    db::ResultSet rs;
    if (!c.select(QStringLiteral("SELECT S.Name, S.Vorname, S.Schuljahresabschnitts_ID, S.Jahrgang_ID, "
                                 "S.ASDJahrgang, S.DurchschnittsnoteFHR, S.DSN_FHR_Text, A.ID, "
                                 "A.Schuljahresabschnitts_ID, A.WechselNr, A.PruefOrdnung, A.ASDSchulgliederung, "
                                 "A.SemesterWertung, A.Wiederholung, A.DSNote, A.Abschluss, A.AbschlussArt, "
                                 "SJA.ID, SJA.Jahr, SJA.Abschnitt, JG.SekStufe, "
                                 "CASE WHEN JG.SekStufe IN (%1) THEN 1 ELSE 0 END "
                                 "FROM Schueler S LEFT JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID=S.ID "
                                 "LEFT JOIN Schuljahresabschnitte SJA ON SJA.ID=A.Schuljahresabschnitts_ID "
                                 "LEFT JOIN EigeneSchule_Jahrgaenge JG ON JG.ID=A.Jahrgang_ID "
                                 "WHERE S.ID=? ORDER BY SJA.Jahr, SJA.Abschnitt, A.ID")
                      .arg(fhrh::platzhalter(int(st.size()))),
                  rs, werte))
        return false;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        // The student's own seven columns are the same in each row and are taken from the first.
        // An empty schueler after a successful call means that the student does not exist.
        if (schueler.isEmpty())
            schueler = r.mid(0, 7);
        // The LEFT JOIN gives one row even to a student without sections; it fills schueler but
        // must not become a section.
        if (r.value(7).isNull())
            continue;
        TFHRAbschnitt a;
        // The numbers follow the column list of the statement above, 7 being A.ID; a column
        // inserted there moves all of these.
        a.ID = r.value(7).toLongLong();
        a.abschnittID = r.value(8).toLongLong();
        a.wechselNr = r.value(9);
        a.pruefOrdnung = r.value(10);
        a.gliederung = r.value(11);
        a.semesterWertung = r.value(12);
        a.wiederholung = r.value(13);
        a.dsNote = r.value(14);
        a.abschluss = r.value(15);
        a.abschlussArt = r.value(16);
        // Tells whether the term was found at all. The statement in halbjahreLesen loses such
        // sections through its join, while here they are kept and have to be recognised.
        a.mitTermin = !r.value(17).isNull();
        a.jahr = r.value(18);
        a.abschnitt = r.value(19);
        a.sekStufe = r.value(20);
        a.inStufen = r.value(21).toInt() == 1;
        abschnitte.push_back(std::move(a));
    }
    return true;
}

const QStringList &TSchuelerFHR::ZeilenSpalten()
{
    // Built once: 12 result columns and 8 year columns from the reset, then 8 weighting and 8
    // section number columns, 36 in all.
    static const QStringList spalten = [] {
        QStringList l;
        for (const QString &teil : fhrh::ruecksetzung(QLatin1Char('T')))
            l << teil.left(teil.indexOf(QLatin1Char('=')));
        for (const char *h : fhrh::kHalbjahre)
            l << QLatin1Char('W') + QLatin1String(h) << QLatin1Char('A') + QLatin1String(h);
        return l;
    }();
    return spalten;
}

bool TSchuelerFHR::NeuEintragenImSpeicher(const std::vector<TFHRAbschnitt> &abschnitte,
                                          QHash<QString, QVariant> &zeile)
{
    // The in-memory way is refused, and nothing changed, when there is no row, when the student is
    // locked, or when one of the data sets has an edit pending that this method could not take
    // into account.
    if (zeile.isEmpty() || fhrh::gesperrt(Schueler()))
        return false;
    for (db::Query *q : {Datenquelle(), fFHRFaecher ? fFHRFaecher->Datenquelle() : nullptr})
        if (q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert))
            return false;
    QMap<QString, QVariant> halbjahre;
    // Both conditions together stand for the joins of halbjahreLesen, which sees only sections
    // with a term and a grade level of the qualification phase. The sections must come in the
    // order of AbschnitteLesen, since a later one overwrites.
    for (const TFHRAbschnitt &a : abschnitte)
        if (a.mitTermin && a.inStufen)
            fhrh::halbjahrEintragen(halbjahre, a.sekStufe, a.jahr, a.abschnitt, a.wiederholung,
                                    a.semesterWertung);
    // The keys of zeile are in lower case, unlike the names from ZeilenSpalten.
    static const QStringList geleert = [] {
        QStringList l;
        for (const QString &teil : fhrh::ruecksetzung(QLatin1Char('T')))
            l << teil.left(teil.indexOf(QLatin1Char('='))).toLower();
        return l;
    }();
    // First cleared, then filled, so a half-year that was found wins over the reset. The result is
    // the row that neuEintragen would leave, without touching the database.
    for (const QString &spalte : geleert)
        zeile.insert(spalte, QVariant());
    for (auto it = halbjahre.constBegin(); it != halbjahre.constEnd(); ++it)
        zeile.insert(it.key().toLower(), it.value());
    // As the statement of the rebuild would on the stored row.
    if (auto *s = dynamic_cast<TSchueler *>(Parent))
        s->BearbAkt = true;
    return true;
}

bool TSchuelerFHR::HalbjahreEintragen()
{
    fhrh::Aktion a(Datenquelle(), nullptr);
    if (!a.bereit())
        return false;
    return a.ende(halbjahreEintragen());
}

bool TSchuelerFHR::halbjahreEintragen()
{
    db::Query *q = Datenquelle();
    // No open row is no error: there is nothing to enter the half-years into.
    if (!q || !q->isActive() || q->isEmpty() || !q->connection())
        return true;
    QMap<QString, QVariant> halbjahre;
    if (!fhrh::halbjahreLesen(*q->connection(), GeladeneID(), halbjahre) || !fhrh::bearbeiten(q))
        return false;
    for (auto it = halbjahre.constBegin(); it != halbjahre.constEnd(); ++it)
        fhrh::setze(q, it.key(), it.value());
    return fhrh::speichern(q);
}

bool TSchuelerFHR::RelevanzSetzen(const QString &fP1, const QString &fP2)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    fhrh::Aktion a(q, fFHRFaecher ? fFHRFaecher->Datenquelle() : nullptr);
    if (!a.bereit())
        return false;
    // The reset clears old results and makes all years positive, then reads the row again; only
    // after that can the row be edited.
    if (!zuruecksetzen(QLatin1Char('A')) || q->isEmpty() || !fhrh::bearbeiten(q))
        return a.ende(false);
    for (int n = 1; n <= 8; ++n) {
        const QString j = QLatin1Char('J') + RelevanzSpalte(n).mid(1);
        if (db::Field *f = q->findField(j); f && !f->isNull())
            f->setValue(qAbs(f->asInteger()));
    }
    for (const QString &p : {fP1, fP2}) {
        if (p.isEmpty())
            continue;
        // The sign of the year is the marker of a chosen half-year: for "PSII_3_1" the column
        // JSII_3_1 goes from 2023 to -2023. Taking the absolute value first keeps it negative if
        // both arguments name the same half-year. A half-year without a year is left NULL and
        // cannot be chosen.
        if (db::Field *f = q->findField(QLatin1Char('J') + p.mid(1)); f && !f->isNull())
            f->setValue(-qAbs(f->asInteger()));
    }
    if (!fhrh::speichern(q))
        return a.ende(false);
    // The subject rows are marked in the same transaction, so the years and the marks cannot drift
    // apart.
    return a.ende(!fFHRFaecher || fFHRFaecher->relevanzSetzen(fP1, fP2));
}

bool TSchuelerFHR::RelevanzZurueck()
{
    fhrh::Aktion a(Datenquelle(), fFHRFaecher ? fFHRFaecher->Datenquelle() : nullptr);
    if (!a.bereit())
        return false;
    if (!zuruecksetzen(QLatin1Char('A')))
        return a.ende(false);
    // Takes back both halves of RelevanzSetzen: the years are positive again and the marks of the
    // subject rows all become "-".
    return a.ende(!fFHRFaecher || fFHRFaecher->markierungenSetzen());
}

bool TSchuelerFHR::RelevanzGesetzt() const
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return false;
    int negativ = 0;
    for (int n = 1; n <= 8; ++n) {
        const db::Field *f = q->findField(QLatin1Char('J') + RelevanzSpalte(n).mid(1));
        if (f && !f->isNull() && f->asInteger() < 0)
            ++negativ;
    }
    // Exactly two half-years must be negative. One alone, as after a choice where the other had no
    // year, does not count.
    return negativ == 2;
}

bool TSchuelerFHR::FaecherMarkierungenEntfernen()
{
    if (!fFHRFaecher)
        return true;
    fhrh::Aktion a(nullptr, fFHRFaecher->Datenquelle());
    if (!a.bereit())
        return false;
    // The order of the columns in the statement does not matter.
    return a.ende(fFHRFaecher->markierungenSetzen());
}

bool TSchuelerFHR::AlleZeilenLoeschen(qint64 schuelerID)
{
    fhrh::Aktion a(Datenquelle(), fFHRFaecher ? fFHRFaecher->Datenquelle() : nullptr);
    if (!a.bereit())
        return false;
    // Without a subject object only the FHR row is deleted. If the first statement fails, the
    // second is not tried and the action rolls back.
    bool ok = !fFHRFaecher ||
              execute(QStringLiteral("DELETE FROM SchuelerFHRFaecher WHERE Schueler_ID=?"), {schuelerID});
    ok = ok && execute(QStringLiteral("DELETE FROM SchuelerFHR WHERE Schueler_ID=?"), {schuelerID});
    return a.ende(ok);
}

QString TSchuelerFHR::DurchschnittSchreiben(double x)
{
    fhrh::Aktion a(Datenquelle(), nullptr);
    if (!a.bereit())
        return {};
    QString t;
    // The text stays empty when x is 0 or less, since the average is then cleared.
    a.ende(durchschnittSchreiben(GeladeneID(), SchuelerdatenLesen(GeladeneID()), x, &t));
    return t;
}

TFHRSchuelerdaten TSchuelerFHR::SchuelerdatenLesen(qint64 s_id) const
{
    db::Query *q = Datenquelle();
    return q && q->connection() ? fhrh::schuelerLesen(*q->connection(), s_id) : TFHRSchuelerdaten{};
}

bool TSchuelerFHR::durchschnittSchreiben(qint64 id, const TFHRSchuelerdaten &s, double x, QString *out)
{
    const QString abschnitt =
        QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET DSNote=? WHERE "
                       "Schueler_ID=? AND Schuljahresabschnitts_ID+0=? AND WechselNr=0");
    // With the stored values at hand, a statement that would store the same is left out.
    const TFHRGespeichert *g = s.gespeichert ? &*s.gespeichert : nullptr;
    // True means that the UPDATE can be left out: each section it would hit already has the note,
    // or there is none to hit. Without stored values nothing is known and the answer is false, so
    // the statement runs.
    const auto abschnittGleich = [&](const QVariant &note) {
        if (!g)
            return false;
        for (const TFHRAbschnitt &a : g->abschnitte)
            if (a.abschnittID == s.abschnittID && !a.wechselNr.isNull() && a.wechselNr.toLongLong() == 0 &&
                !FHRWertGleich(a.dsNote, note))
                return false;
        return true;
    };
    // No average: the number, its text and the section's note are all set to NULL, so nothing of
    // an earlier calculation remains.
    if (x <= 0) {
        return ((g && g->durchschnitt.isNull() && g->durchschnittText.isNull()) ||
                execute(QStringLiteral("UPDATE Schueler SET DurchschnittsnoteFHR=NULL, DSN_FHR_Text=NULL WHERE "
                                       "ID=?"),
                        {id})) &&
               (abschnittGleich(QVariant()) || execute(abschnitt, {QVariant(), id, s.abschnittID}));
    }
    const QString t = DurchschnittText(x);
    if (out)
        *out = t;
    // BK and SB also store the average written out as text; the other school forms leave
    // DSN_FHR_Text as it is. Without a school object the school counts as sfG.
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    bool ok = false;
    if (sf == sfBK || sf == sfSB) {
        const QString text = DurchschnittAlsText(x);
        ok = (g && FHRWertGleich(g->durchschnitt, t) && FHRWertGleich(g->durchschnittText, text)) ||
             execute(QStringLiteral("UPDATE Schueler SET DurchschnittsnoteFHR=?, DSN_FHR_Text=? WHERE ID=?"),
                     {t, text, id});
    } else {
        ok = (g && FHRWertGleich(g->durchschnitt, t)) ||
             execute(QStringLiteral("UPDATE Schueler SET DurchschnittsnoteFHR=? WHERE ID=?"), {t, id});
    }
    // The section's average gets the same text at every school form.
    return ok && (abschnittGleich(t) || execute(abschnitt, {t, id, s.abschnittID}));
}

bool TSchuelerFHR::ErgebnisBerechnen(qint64 s_id, const QString &prfOrdnung)
{
    if (prfOrdnung.isEmpty())
        return true;
    if (fhrh::gesperrt(Schueler())) {
        util::MessageDialog(fhrh::kGesperrt, util::mtInformation, util::mbOK);
        return false;
    }
    // The rules are fetched before the transaction is opened, so a failure here has changed
    // nothing and the message can be shown at once.
    if (!AbiInfosHolen()) {
        util::MessageDialog(QStringLiteral("Die Prüfungsregeln konnten nicht vom Server geholt werden. Die "
                                           "Berechnung wird abgebrochen."),
                            util::mtError, util::mbOK);
        return false;
    }
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    bool erreicht = false;
    {
        // The block ends the action before the qualification is written: its transaction is
        // closed, the queued messages are shown and the wait cursor is gone by then.
        fhrh::Sanduhr sanduhr;
        fhrh::Aktion a(q, fFHRFaecher ? fFHRFaecher->Datenquelle() : nullptr);
        if (!a.bereit())
            return false;
        if (!lesen(s_id))
            return a.ende(false);
        fPrfOrdnung = prfOrdnung;
        if (!ergebnis(s_id) || !a.ende(true))
            return false;
        // Read back from the row just posted, where TFHRErgebnis::Spalten has put "+" or "-".
        erreicht = fhrh::text(q, QStringLiteral("FHRErreicht")) == QLatin1String("+");
    }
    // The qualification is written after the result's own transaction (inside a caller's, it joins
    // that one); it reports its failures itself.
    if (erreicht)
        AbschlussEintragen(s_id, SchuelerdatenLesen(s_id));
    if (fShowMsg)
        ui::ShowTimedMessage(QStringLiteral("Fertig"), tmtInformation, 3);
    return true;
}

bool TSchuelerFHR::ergebnis(qint64 s_id)
{
    db::Query *q = Datenquelle();
    fhrh::Zaehlung z;
    if (fFHRFaecher) {
        // The regulation has to be handed over before counting, because it decides whether the
        // best basic course is doubled.
        fFHRFaecher->fPrfOrdnung = fPrfOrdnung;
        if (!fFHRFaecher->zaehlen(s_id))
            return false;
        // Filled by position in the order in which Zaehlung declares its members. Without a
        // subject object all counts stay 0 and the rules run on those.
        z = {fFHRFaecher->fSumGK, fFHRFaecher->fSumLK, fFHRFaecher->fAnzGK,    fFHRFaecher->fAnzLK,
             fFHRFaecher->fDefLK, fFHRFaecher->fDefGK, fFHRFaecher->FPX_Zusatz};
    }
    // The row is put into Edit by the callback, after the first rule has been evaluated, so a
    // regulation whose first rule is broken leaves the row alone.
    const std::optional<TFHRErgebnis> e =
        fhrh::regelnAuswerten(z, fPrfOrdnung, s_id, [q] { return !q->isEmpty() && fhrh::bearbeiten(q); });
    if (!e)
        return false;
    for (const auto &[spalte, wert] : e->Spalten())
        fhrh::setze(q, spalte, wert);
    // The average is written by statements before the row is posted. Both belong to the caller's
    // action, so a refused post also takes the average back.
    return durchschnittSchreiben(GeladeneID(), SchuelerdatenLesen(GeladeneID()), e->durchschnitt, nullptr) &&
           fhrh::speichern(q);
}

std::optional<TFHRErgebnis> TSchuelerFHR::ErgebnisRechnen(qint64 s_id, const QString &prfOrdnung,
                                                          std::vector<TFHRFachStand> &zeilen)
{
    // The counterpart of ErgebnisBerechnen for rows held in memory: nothing is written to the
    // database. The marks in zeilen are changed by the count, "D" included, and it is for the
    // caller to store them.
    if (fhrh::gesperrt(Schueler())) {
        util::MessageDialog(fhrh::kGesperrt, util::mtInformation, util::mbOK);
        return std::nullopt;
    }
    if (!AbiInfosHolen()) {
        util::MessageDialog(QStringLiteral("Die Prüfungsregeln konnten nicht vom Server geholt werden. Die "
                                           "Berechnung wird abgebrochen."),
                            util::mtError, util::mbOK);
        return std::nullopt;
    }
    // Only for the rules' messages, shown when it ends.
    fhrh::Aktion a(nullptr, nullptr);
    fPrfOrdnung = prfOrdnung;
    const fhrh::Zaehlung z = fhrh::zaehlen(zeilen, fPrfOrdnung);
    // There is no row to prepare, so the callback simply agrees. fRegelTexte is handed on to the
    // loading of the rules.
    std::optional<TFHRErgebnis> e =
        fhrh::regelnAuswerten(z, fPrfOrdnung, s_id, [] { return true; }, fRegelTexte);
    a.ende(e.has_value());
    return e;
}

bool TSchuelerFHR::DurchschnittSpeichern(qint64 s_id, const TFHRSchuelerdaten &s, double x)
{
    // Without queries the action opens no transaction; the statements belong to the caller's
    // transaction if there is one.
    fhrh::Aktion a(nullptr, nullptr);
    return a.ende(durchschnittSchreiben(s_id, s, x, nullptr));
}

bool TSchuelerFHR::AbschlussEintragen(qint64 s_id, const TFHRSchuelerdaten &s)
{
    db::Query *q = Datenquelle();
    // Nothing to do counts as success: the automatic entry is switched off, or the options or the
    // connection are not there.
    if (!fAutoAbschluss || !rest::DM_REST || !q || !q->connection())
        return true;
    // The qualification belongs to the school's current term; the student's own term is used only
    // without a school object.
    const qint64 akt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : s.abschnittID;
    // With the sections at hand the two statements are spared when they would change nothing.
    if (s.gespeichert &&
        fhrh::abschlussGesetzt(*rest::DM_REST->mtblPruefOrd_Optionen, fPrfOrdnung, s.asdJahrgang, akt,
                            *s.gespeichert))
        return true;
    return AbschlussAusOptionenSetzen(*q->connection(), *rest::DM_REST->mtblPruefOrd_Optionen, fPrfOrdnung,
                                      QStringLiteral("FHR"), s.asdJahrgang, s_id, s.jahrgangID, akt);
}

std::vector<std::pair<QString, QVariant>> TFHRErgebnis::Spalten() const
{
    // The names are columns of the FHR row and must match it, since setze() passes over an unknown
    // one without a word. The average is not in the list: it belongs to the student and his
    // section.
    return {{QStringLiteral("AnzRelGK"), AnzRelGK},
            {QStringLiteral("AnzRelLK"), AnzRelLK},
            {QStringLiteral("AnzRelOK"), AnzRelOK},
            {QStringLiteral("AnzDefGK"), AnzDefGK},
            {QStringLiteral("AnzDefLK"), AnzDefLK},
            {QStringLiteral("AnzDefOK"), AnzDefOK},
            {QStringLiteral("SummeGK"), SummeGK},
            {QStringLiteral("SummeLK"), SummeLK},
            {QStringLiteral("FHRErreicht"), erreicht ? QStringLiteral("+") : QStringLiteral("-")},
            {QStringLiteral("SummenOK"), SummenOK},
            {QStringLiteral("Note"), Note},
            {QStringLiteral("GesamtPunktzahl"), GesamtPunktzahl}};
}

// ---------------------------------------------------------------- TSchuelerFHRFaecher

TSchuelerFHRFaecher::TSchuelerFHRFaecher(db::Query *query) : TSchuelerAbhaengigeDaten(query) {}

TSchuelerFHRFaecher::~TSchuelerFHRFaecher() = default;

TSchuelerFHR *TSchuelerFHRFaecher::fhr() const
{
    // Null when the parent is of another kind; the callers check for that.
    return dynamic_cast<TSchuelerFHR *>(Parent);
}

void TSchuelerFHRFaecher::VorBearbeitung()
{
    TSchueler *s = Schueler();
    // During a total deletion or an automatic run neither the lock nor other pending edits may
    // hold up the change.
    if (!s || s->LoescheTotal || s->Automatic)
        return;
    if (s->Gesperrt()) {
        util::MessageDialog(fhrh::kGesperrt, util::mtInformation, util::mbOK);
        silentStop();
    }
    if (!s->ZustandPruefen())
        silentStop();
}

void TSchuelerFHRFaecher::DoBeforeDelete()
{
    // Deleting has to pass the same checks as editing, and before the base class does its part.
    VorBearbeitung();
    TSchuelerAbhaengigeDaten::DoBeforeDelete();
}

void TSchuelerFHRFaecher::Lese_Daten(qint64 id)
{
    fhrh::Aktion a(nullptr, Datenquelle());
    if (!a.bereit())
        return;
    a.ende(lesen(id));
}

bool TSchuelerFHRFaecher::lesen(qint64 id)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    // Read anew for another student and also when the query was closed meanwhile, even if the same
    // student is noted as loaded.
    if (!ZeigtID(id) || !q->isActive()) {
        setGeladeneID(id);
        oeffnenMitID(id);
        if (!q->isActive())
            return false;
    }
    TSchueler *s = Schueler();
    TSchuelerFHR *f = fhr();
    // Empty rows are filled from the grades on first sight. That needs a known regulation, and it
    // must not happen to a locked student or during a total deletion, which would bring back the
    // rows just removed.
    if (q->isEmpty() && f && !f->fPrfOrdnung.isEmpty() && !(s && s->LoescheTotal) && !fhrh::gesperrt(s)) {
        // Shown rows are rebuilt quietly: a student without upper-school courses is no warning.
        int neu = 0;
        return neuAufbauen(id, neu);
    }
    return true;
}

bool TSchuelerFHRFaecher::Aktualisiere_Daten(qint64 s_id, const QString &prfOrdnung)
{
    if (prfOrdnung.isEmpty())
        return true;
    if (fhrh::gesperrt(Schueler())) {
        util::MessageDialog(fhrh::kGesperrt, util::mtInformation, util::mbOK);
        return false;
    }
    fhrh::Sanduhr sanduhr;
    fhrh::Aktion a(nullptr, Datenquelle());
    if (!a.bereit())
        return false;
    fPrfOrdnung = prfOrdnung;
    int neu = 0;
    // Here, unlike in lesen(), the user asked for the rows, so an empty outcome is worth a
    // warning; it still counts as success.
    if (!neuAufbauen(s_id, neu))
        return a.ende(false);
    if (neu == 0 && fhr() && fhr()->fShowMsg)
        fhrh::melden(QStringLiteral("Keine Daten geholt, bitte überprüfen Sie die Kursarten"),
                     util::mtWarning);
    return a.ende(true);
}

bool TSchuelerFHRFaecher::notenLesen(qint64 s_id, db::ResultSet &rs)
{
    db::Query *q = Datenquelle();
    if (!q || !q->connection())
        return false;
    const QStringList st = fhrh::stufen();
    // Bound in the order of the placeholders: the student, the "+" for L.AufZeugnis, then the
    // stages.
    QVariantList werte{s_id, QStringLiteral("+")};
    for (const QString &s : st)
        werte << s;
    // The column list has to keep the order of NotenSpalte, as the merge reads by position. The
    // sorting by year and section is needed too: it lets a later section overwrite an earlier one
    // and keeps the rows of a section together.
    if (!q->connection()->select(
            QStringLiteral(
                "SELECT SJA.Abschnitt, A.Hochrechnung, A.Wiederholung, L.Fach_ID, L.Kursart, L.NotenKrz, "
                "F.FachKrz, F.SortierungS2, JG.SekStufe FROM SchuelerLernabschnittsdaten A, "
                "SchuelerLeistungsdaten L, EigeneSchule_Faecher F, EigeneSchule_Jahrgaenge JG, "
                "Schuljahresabschnitte SJA WHERE A.Schueler_ID=? AND L.Abschnitt_ID=A.ID AND L.AufZeugnis=? "
                "AND JG.ID=A.Jahrgang_ID AND JG.SekStufe IN (%1) AND F.ID=L.Fach_ID AND (L.Hochrechnung>=0 "
                "OR L.Hochrechnung IS NULL) AND SJA.ID=A.Schuljahresabschnitts_ID ORDER BY SJA.Jahr, "
                "SJA.Abschnitt")
                .arg(fhrh::platzhalter(int(st.size()))),
            rs, werte)) {
        fhrh::melden(q->connection()->lastErrorText(), util::mtError);
        return false;
    }
    return true;
}

// What a new row's edit asks first: the student's other pending edits are settled.
bool TSchuelerFHRFaecher::zustandVorNeuenZeilen(int neu)
{
    TSchueler *s = Schueler();
    // Without new rows there is nothing to ask. Total deletion and automatic runs skip the
    // question as in VorBearbeitung.
    return !(neu > 0 && s && !s->LoescheTotal && !s->Automatic && !s->ZustandPruefen());
}

bool TSchuelerFHRFaecher::neuAufbauen(qint64 s_id, int &neu, const db::ResultSet *noten)
{
    db::Query *q = Datenquelle();
    if (!q || !q->connection())
        return false;
    // A subject object used on its own may not have been given a regulation yet and takes it from
    // its parent.
    if (fPrfOrdnung.isEmpty() && fhr())
        fPrfOrdnung = fhr()->fPrfOrdnung;
    // The old rows go before it is certain that new ones can be made, so this must run inside an
    // Aktion: each later return of false relies on its rollback.
    if (!execute(QStringLiteral("DELETE FROM SchuelerFHRFaecher WHERE Schueler_ID=?"), {s_id}))
        return false;
    // The open query gives the columns' types, so that the rows are stored as a post would store them;
    // the rows it shows do not matter, it is opened on the student once they are written.
    if (!q->isActive()) {
        setGeladeneID(s_id);
        oeffnenMitID(s_id);
    }
    if (!q->isActive())
        return false;
    db::ResultSet gelesen;
    // Grades that the caller has already read are used again, which saves the same statement a
    // second time.
    if (!noten && !notenLesen(s_id, gelesen))
        return false;
    const fhrh::FachZeilen zeilen = fhrh::fachZeilenAusNoten(noten ? *noten : gelesen, ProgressBar);
    neu = zeilen.anzahl();
    // Asked only now because the number of new rows has to be known.
    if (!zustandVorNeuenZeilen(neu))
        return false;
    if (!zeilen.schreiben(*q, s_id, [this] { return GetNeueID(); },
                          [this](const QString &sql, const QVariantList &w) { return execute(sql, w); }))
        return false;
    // The INSERTs went past the data set; noting the student and opening it again shows the new
    // rows.
    setGeladeneID(s_id);
    oeffnenMitID(s_id);
    return q->isActive();
}

bool TSchuelerFHRFaecher::NeuAufbauenWennGeaendert(qint64 s_id, const QString &prfOrdnung,
                                                   const db::ResultSet &gespeichert,
                                                   std::vector<TFHRAufbauZeile> &aufbau, bool &neuAufgebaut)
{
    // Builds the rows in memory first and compares them with the stored ones. If they are equal,
    // nothing is written and aufbau gets the fresh marks and course kinds in stored order. If not,
    // the rows are rebuilt, neuAufgebaut is set and aufbau stays empty.
    aufbau.clear();
    neuAufgebaut = false;
    // As Aktualisiere_Daten: messages after the action, the data set read again on a failure.
    fhrh::Aktion aktion(nullptr, Datenquelle());
    if (!aktion.bereit())
        return false;
    fPrfOrdnung = prfOrdnung;
    db::ResultSet noten;
    if (!notenLesen(s_id, noten))
        return aktion.ende(false);
    const fhrh::FachZeilen zeilen = fhrh::fachZeilenAusNoten(noten, nullptr);
    const std::vector<fhrh::FachZeile> &neu = zeilen.zeilen();
    const auto ganz = [](const QVariant &v) {
        const int t = v.metaType().id();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
               t == QMetaType::ULongLong;
    };
    bool gleich = neu.size() == size_t(gespeichert.rows.size());
    // The stored order can be reproduced here only for whole numbers and NULL. A sort value of
    // another type counts as a difference, so the rows are rebuilt and not compared in a guessed
    // order.
    for (size_t i = 0; gleich && i < neu.size(); ++i)
        gleich = neu[i].sortierung.isNull() || ganz(neu[i].sortierung);
    // The rebuilt rows in the order the stored ones are read: by FSortierung (NULL first), equal
    // ones in the order of their keys, which the rebuild gives in the order above.
    std::vector<size_t> folge(neu.size());
    // folge holds positions in neu. Sort values 30, NULL, 10, 10 give the order 1, 2, 3, 0: NULL
    // first, and the two tens stay as they were because the sort is stable.
    for (size_t i = 0; i < folge.size(); ++i)
        folge[i] = i;
    if (gleich)
        std::stable_sort(folge.begin(), folge.end(), [&](size_t a, size_t b) {
            const QVariant &x = neu[a].sortierung, &y = neu[b].sortierung;
            return !y.isNull() && (x.isNull() || x.toLongLong() < y.toLongLong());
        });
    const fhrh::Vergleichsspalten &vergleich = fhrh::vergleichsspalten(gespeichert.columns);
    const auto &spalten = vergleich.spalten;
    const int fachID = vergleich.fachID;
    gleich = gleich && fachID >= 0;
    for (size_t z = 0; gleich && z < neu.size(); ++z) {
        const fhrh::FachZeile &n = neu[folge[z]];
        const QVariantList &alt = gespeichert.rows[qsizetype(z)];
        // The subject decides first; if it already differs, the other columns of the row are not
        // compared.
        gleich = FHRWertGleich(alt.value(fachID), n.fachID);
        for (size_t k = 0; gleich && k < spalten.size(); ++k)
            gleich = fhrh::gleichWieGespeichert(alt.value(spalten[k].first), spalten[k].second.wert(n));
        if (!gleich)
            break;
        TFHRAufbauZeile a;
        // These two are not part of the comparison, so the caller gets the values a rebuild would
        // have stored.
        for (size_t h = 0; h < 8; ++h)
            a.R[h] = fhrh::wieGespeichert(n.R[h]);
        a.KursartAllg = fhrh::wieGespeichert(n.kursartAllg);
        aufbau.push_back(std::move(a));
    }
    // Even without a write the student's other pending edits are settled, as a rebuild would have
    // done. Refusing that makes the call fail.
    if (gleich)
        return aktion.ende(zustandVorNeuenZeilen(int(neu.size())));
    // Rows collected before the difference was found are worthless, as the rebuild gives new ones.
    aufbau.clear();
    neuAufgebaut = true;
    int anzahl = 0;
    return aktion.ende(neuAufbauen(s_id, anzahl, &noten));
}

void TSchuelerFHRFaecher::Loeschen()
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return;
    if (fhrh::gesperrt(Schueler())) {
        util::MessageDialog(fhrh::kGesperrt, util::mtInformation, util::mbOK);
        return;
    }
    fhrh::Aktion a(nullptr, q);
    if (!a.bereit())
        return;
    // Deletes by key with a statement, so DoBeforeDelete is not run; that is why the lock is
    // checked above.
    const bool ok = execute(QStringLiteral("DELETE FROM SchuelerFHRFaecher WHERE ID=?"),
                            {q->fieldByName(QStringLiteral("ID"))->value()});
    a.ende(ok && fhrh::neuOeffnen(q));
}

bool TSchuelerFHRFaecher::AlleZeilenLoeschen(qint64 schuelerID)
{
    fhrh::Aktion a(nullptr, Datenquelle());
    if (!a.bereit())
        return false;
    // The shown rows are read again only if the data set is open; a closed one is left closed.
    return a.ende(
        execute(QStringLiteral("DELETE FROM SchuelerFHRFaecher WHERE Schueler_ID=?"), {schuelerID}) &&
        (!Datenquelle()->isActive() || fhrh::neuOeffnen(Datenquelle())));
}

bool TSchuelerFHRFaecher::RelevanzSetzen(const QString &fP1, const QString &fP2)
{
    fhrh::Aktion a(nullptr, Datenquelle());
    if (!a.bereit())
        return false;
    return a.ende(relevanzSetzen(fP1, fP2));
}

bool TSchuelerFHRFaecher::relevanzSetzen(const QString &fP1, const QString &fP2)
{
    db::Query *q = Datenquelle();
    // Without a points column as the first choice there is nothing to mark, and that is success.
    if (!q || !fP1.startsWith(QLatin1Char('P')))
        return true;
    if (!q->isActive() || !q->connection())
        return false;
    // Maps the subject's key to its statistics code. A subject that is not in the table gives an
    // empty code and is treated as neither D nor M.
    QHash<qint64, QString> statistik;
    db::ResultSet rs;
    if (!q->connection()->select(QStringLiteral("SELECT ID, StatistikKrz FROM EigeneSchule_Faecher"), rs))
        return false;
    for (const QVariantList &r : rs.rows)
        statistik.insert(r.value(0).toLongLong(), r.value(1).toString());
    fhrh::Sanduhr sanduhr;
    fhrh::OhneAnzeige ohne(q);
    for (q->first(); !q->eof(); q->next()) {
        const QString code = statistik.value(fhrh::text(q, QStringLiteral("Fach_ID")).toLongLong());
        const bool dm = code == QLatin1String("D") || code == QLatin1String("M");
        if (!fhrh::bearbeiten(q))
            return false;
        // All eight marks start at "-", so a choice made earlier does not survive in the other
        // half-years.
        for (int n = 1; n <= 8; ++n)
            fhrh::setze(q, RelevanzSpalte(n), QStringLiteral("-"));
        for (const QString &p : {fP1, fP2}) {
            if (p.isEmpty())
                continue;
            const QString h = p.mid(1);
            // In a chosen half-year a course is marked if the subject is D or M or the course is
            // an "LK", and only with points above 0. For "PSII_2_1" a row with KSII_2_1 "LK1" and
            // 11 points gets "+" in RSII_2_1; a basic course in another subject, or 0 points,
            // keeps "-".
            if (dm || fhrh::text(q, QLatin1Char('K') + h).startsWith(QLatin1String("LK"))) {
                const int punkte = fhrh::text(q, p).trimmed().toInt(); // no integer: 0
                if (punkte > 0)
                    fhrh::setze(q, QLatin1Char('R') + h, QStringLiteral("+"));
            }
        }
        if (!fhrh::speichern(q))
            return false;
    }
    // The loop leaves the cursor behind the last row; the display comes back on the first one.
    q->first();
    return true;
}

bool TSchuelerFHRFaecher::RelevanzLoeschen()
{
    fhrh::Aktion a(nullptr, Datenquelle());
    if (!a.bereit())
        return false;
    return a.ende(markierungenSetzen());
}

bool TSchuelerFHRFaecher::markierungenSetzen()
{
    QStringList teile;
    QVariantList werte;
    for (int n = 1; n <= 8; ++n) {
        teile << RelevanzSpalte(n) + QStringLiteral("=?");
        werte << QStringLiteral("-");
    }
    // The marks are set for the student loaded here. The values are bound in the order of the
    // eight columns, with the key for the WHERE last.
    werte << GeladeneID();
    if (!execute(QStringLiteral("UPDATE SchuelerFHRFaecher SET %1 WHERE Schueler_ID=?")
                     .arg(teile.join(QLatin1Char(','))),
                 werte))
        return false;
    return !Datenquelle()->isActive() || fhrh::neuOeffnen(Datenquelle());
}

bool TSchuelerFHRFaecher::RelevanzAktivieren(const QString &fP, const QString &vorgabe)
{
    db::Query *q = Datenquelle();
    TSchuelerFHR *f = fhr();
    if (!q || !q->isActive() || q->isEmpty() || !fP.startsWith(QLatin1Char('P')) || !f)
        return false;
    const QString punkte = fhrh::text(q, fP).trimmed();
    const QString h = fP.mid(1);
    // The year column of the FHR row tells whether the half-year is chosen.
    const db::Field *j = f->Datenquelle() ? f->Datenquelle()->findField(QLatin1Char('J') + h) : nullptr;
    bool ganz = false;
    punkte.toInt(&ganz);
    // Only a course with whole-number points in a chosen half-year, one with a negative year, can
    // be switched; everything else is refused before an action is opened.
    if (punkte.isEmpty() || !j || j->isNull() || j->asInteger() >= 0 || !ganz)
        return false;
    fhrh::Aktion a(nullptr, q);
    if (!a.bereit())
        return false;
    if (!fhrh::bearbeiten(q))
        return a.ende(false);
    const QString r = QLatin1Char('R') + h;
    const QString alt = fhrh::text(q, r);
    // A given mark is set as it is. Without one the mark is toggled: "+" and "D" become "-", and
    // anything else becomes "+".
    if (!vorgabe.isEmpty())
        fhrh::setze(q, r, vorgabe);
    else
        fhrh::setze(q, r,
                    alt == QLatin1String("+") || alt == QLatin1String("D") ? QStringLiteral("-")
                                                                           : QStringLiteral("+"));
    return a.ende(fhrh::speichern(q));
}

bool TSchuelerFHRFaecher::InZeugnisZeigen(const QString &pn, bool fShow)
{
    db::Query *q = Datenquelle();
    // The name comes with one extra letter in front of the points column, so "PSII" is expected
    // from the second position on. Cutting that letter off leaves "PSII_2_1", and replacing its
    // "P" gives "RSII_2_1".
    if (!q || !q->isActive() || q->isEmpty() || pn.mid(1, 4) != QLatin1String("PSII"))
        return false;
    // The points themselves: the shown column puts a hidden value in brackets.
    const QString p = pn.mid(1);
    bool ganz = false;
    const int punkte = fhrh::text(q, p).trimmed().toInt(&ganz);
    if (!ganz || punkte < 0)
        return false;
    const QString r = QLatin1Char('R') + p.mid(1);
    const QString alt = fhrh::text(q, r);
    // These marks are not overwritten; the call still counts as done.
    if (alt == QLatin1String("+") || alt == QLatin1String("R"))
        return true;
    const bool warInBearbeitung =
        q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert;
    // A row the user is editing only gets the value and stays open. An Aktion would post the
    // pending edit first, before the user has finished with it.
    if (warInBearbeitung) {
        fhrh::setze(q, r, fShow ? QStringLiteral("-") : QStringLiteral("/"));
        return true;
    }
    fhrh::Aktion a(nullptr, q);
    if (!a.bereit())
        return false;
    if (!fhrh::bearbeiten(q))
        return a.ende(false);
    // "-" stands for a shown value and "/" for a hidden one. Neither is counted by zaehlen().
    fhrh::setze(q, r, fShow ? QStringLiteral("-") : QStringLiteral("/"));
    return a.ende(fhrh::speichern(q));
}

bool TSchuelerFHRFaecher::ErgebnisBerechnen(qint64 s_id, const QString &prford)
{
    fhrh::Aktion a(nullptr, Datenquelle());
    if (!a.bereit())
        return false;
    fPrfOrdnung = prford;
    return a.ende(zaehlen(s_id));
}

bool TSchuelerFHRFaecher::zaehlen(qint64 s_id)
{
    db::Query *q = Datenquelle();
    if (!q || !q->connection())
        return false;
    // Reset at once, so no bonus of another student remains if the method returns early.
    FPX_Zusatz = 0;
    if (!lesen(s_id) || !ZustandPruefen())
        return false;
    db::ResultSet px;
    // The project subjects are known by their statistics code PX; their keys are collected so that
    // each row needs only a lookup.
    if (!q->connection()->select(QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE StatistikKrz=?"),
                                 px, {QStringLiteral("PX")}))
        return false;
    QSet<qint64> projektFaecher;
    for (const QVariantList &r : px.rows)
        projektFaecher.insert(r.value(0).toLongLong());

    fhrh::Sanduhr sanduhr;
    fhrh::OhneAnzeige ohne(q);
    std::vector<TFHRFachStand> zeilen;
    for (q->first(); !q->eof(); q->next()) {
        TFHRFachStand f;
        f.ID = fhrh::text(q, QStringLiteral("ID")).toLongLong();
        f.projektfach = projektFaecher.contains(fhrh::text(q, QStringLiteral("Fach_ID")).toLongLong());
        for (int n = 1; n <= 8; ++n) {
            const QString h = RelevanzSpalte(n).mid(1);
            f.R[size_t(n - 1)] = fhrh::text(q, QLatin1Char('R') + h);
            f.P[size_t(n - 1)] = fhrh::text(q, QLatin1Char('P') + h);
            f.K[size_t(n - 1)] = fhrh::text(q, QLatin1Char('K') + h);
        }
        zeilen.push_back(std::move(f));
    }
    // The count changes the marks in zeilen. The copy shows afterwards which rows really differ
    // and need a post.
    std::vector<TFHRFachStand> gelesen = zeilen;
    const fhrh::Zaehlung z = fhrh::zaehlen(zeilen, fPrfOrdnung);
    fSumGK = z.fSumGK;
    fSumLK = z.fSumLK;
    fAnzGK = z.fAnzGK;
    fAnzLK = z.fAnzLK;
    fDefLK = z.fDefLK;
    fDefGK = z.fDefGK;
    FPX_Zusatz = z.FPX_Zusatz;
    // The marks the count changed.
    size_t i = 0;
    // Row i of the list belongs to the i-th row of the data set, so the rows must still come in
    // the order of the first pass.
    for (q->first(); !q->eof() && i < zeilen.size(); q->next(), ++i) {
        // A "D" that is turned into "+" and given again to the same course ends up equal, and its
        // row is not posted.
        if (zeilen[i].R == gelesen[i].R)
            continue;
        if (!fhrh::bearbeiten(q))
            return false;
        for (int n = 1; n <= 8; ++n)
            if (zeilen[i].R[size_t(n - 1)] != gelesen[i].R[size_t(n - 1)])
                fhrh::setze(q, RelevanzSpalte(n), zeilen[i].R[size_t(n - 1)]);
        if (!fhrh::speichern(q))
            return false;
    }
    q->first();
    return true;
}

// ---------------------------------------------------------------- the object graph

namespace schuelerfhr {

// Runs when the static objects are set up and tells the student's object graph how to make the FHR
// object. The value itself is not used.
[[maybe_unused]] const bool kFhrRegistriert = SchuelerObjektRegistrieren(
    QStringLiteral("FHR"), {[](db::Query *query) -> std::unique_ptr<TSchuelerAbhaengigeDaten> {
                                return std::make_unique<TSchuelerFHR>(query);
                            },
                            [](TSchuelerAbhaengigeDaten &objekt, const TSchuelerObjektGraph &graph) {
                                // Links the FHR object with its subject rows. If the graph has
                                // none, or one of another type, the pointer becomes null, which
                                // the methods of TSchuelerFHR check for.
                                if (auto *fhr = dynamic_cast<TSchuelerFHR *>(&objekt))
                                    fhr->fFHRFaecher = dynamic_cast<TSchuelerFHRFaecher *>(
                                        graph.value(QStringLiteral("FHRFaecher")));
                            },
                            {}});

// The subject rows need no link of their own here: they reach the FHR object through their parent.
[[maybe_unused]] const bool kFhrFaecherRegistriert = SchuelerObjektRegistrieren(
    QStringLiteral("FHRFaecher"), {[](db::Query *query) -> std::unique_ptr<TSchuelerAbhaengigeDaten> {
                                       return std::make_unique<TSchuelerFHRFaecher>(query);
                                   },
                                   {},
                                   {}});

} // namespace schuelerfhr
