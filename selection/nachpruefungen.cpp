/*
 * Loads, edits and stores up to three re-examinations of one section and carries passed ones over
 * into the grades. TNachpruefungen holds the data and does the database work; Laden has to succeed
 * first, since the later statements use the keys it remembers. The window reads its boxes into
 * that object, then calls Speichern or Uebernehmen on it. Uebernehmen stores the entries, asks,
 * checks the right and lets ausfuehren write the results in one transaction. Only a passed
 * re-examination for Versetzung reaches beyond the grades, to the section itself and its
 * neighbours.
 */
#include "selection/nachpruefungen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/school/notenschreiben.h"
#include "core/db/connection.h"
#include "core/school/sjaverwalter.h"
#include "core/util/germanformat.h"
#include "masterdata/jahrgangtester.h"
#include "ui/msgdialog.h"

namespace {

// An invalid date becomes a typed null, so that NULL is stored in the column.
QVariant npDatumWert(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// Turns a missing key into a typed null; without the test toLongLong would make it 0, which is a
// key and not "none".
QVariant npIdWert(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(v.toLongLong());
}

// Reads three neighbouring columns starting at i: subject, date, grade. Laden calls it with 4, 7
// and 10, so the order of its SELECT must not change without these numbers.
TNachpruefung npAus(const QVariantList &r, int i)
{
    TNachpruefung n;
    n.Fach_ID = r.value(i).isNull() ? QVariant() : QVariant(r.value(i).toLongLong());
    n.Datum = r.value(i + 1).toDate();
    n.NoteKrz = r.value(i + 2).toString().trimmed();
    return n;
}

} // namespace

TNachpruefungen::TNachpruefungen(db::Connection &c, TSJA_Verwalter &verwalter)
    : m_con(c), m_verwalter(verwalter)
{
}

bool TNachpruefungen::Laden(qint64 abschnittId, QString *fehler)
{
    db::ResultSet rs;
    if (!m_con.select(
            QStringLiteral("SELECT Schueler_ID, Schuljahresabschnitts_ID, Klassen_ID, Jahrgang_ID, "
                           "NPV_Fach_ID, NPV_Datum, NPV_NoteKrz, NPAA_Fach_ID, NPAA_Datum, NPAA_NoteKrz, "
                           "NPBQ_Fach_ID, NPBQ_Datum, NPBQ_NoteKrz FROM SchuelerLernabschnittsdaten "
                           "WHERE ID=?"),
            rs, {abschnittId}) ||
        rs.rows.isEmpty()) {
        // No row and no error text means that the section does not exist; otherwise the database's
        // own message is passed on.
        if (fehler)
            *fehler = rs.rows.isEmpty() && m_con.lastErrorText().isEmpty()
                          ? QStringLiteral("Der Lernabschnitt wurde nicht gefunden.")
                          : m_con.lastErrorText();
        return false;
    }
    // The members are set only after a successful read, so a failed call leaves the section loaded
    // before untouched.
    const QVariantList &r = rs.rows.first();
    m_abschnittId = abschnittId;
    m_schuelerId = r.value(0).toLongLong();
    m_sjaId = r.value(1).toInt();
    m_klassenId = r.value(2);
    m_jahrgangId = r.value(3);
    // Columns 4 to 6, 7 to 9 and 10 to 12 of the row.
    V = npAus(r, 4);
    AA = npAus(r, 7);
    BQ = npAus(r, 10);
    return true;
}

bool TNachpruefungen::Speichern(QString *fehler)
{
    // An empty grade is stored as NULL, not as an empty text.
    const auto note = [](const QString &s) {
        return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
    };
    // Stores the entries alone, without touching any grade. The ten values follow the
    // placeholders, three per re-examination and the section key last.
    if (m_con.execute(
            QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET NPV_Fach_ID=?, NPV_Datum=?, "
                           "NPV_NoteKrz=?, NPAA_Fach_ID=?, NPAA_Datum=?, NPAA_NoteKrz=?, NPBQ_Fach_ID=?, "
                           "NPBQ_Datum=?, NPBQ_NoteKrz=? WHERE ID=?"),
            {npIdWert(V.Fach_ID), npDatumWert(V.Datum), note(V.NoteKrz), npIdWert(AA.Fach_ID),
             npDatumWert(AA.Datum), note(AA.NoteKrz), npIdWert(BQ.Fach_ID), npDatumWert(BQ.Datum),
             note(BQ.NoteKrz), m_abschnittId}))
        return true;
    if (fehler)
        *fehler = m_con.lastErrorText();
    return false;
}

QList<QPair<qint64, QString>> TNachpruefungen::Faecher(QString *fehler) const
{
    QList<QPair<qint64, QString>> out;
    db::ResultSet rs;
    // Offers just the subjects for which this section has grade rows. An empty list can mean none
    // or a failed query; fehler tells them apart.
    if (!m_con.select(QStringLiteral("SELECT LD.Fach_ID, F.FachKrz FROM SchuelerLeistungsdaten LD, "
                                     "EigeneSchule_Faecher F WHERE LD.Abschnitt_ID=? AND F.ID=LD.Fach_ID "
                                     "ORDER BY F.FachKrz"),
                      rs, {m_abschnittId})) {
        if (fehler)
            *fehler = m_con.lastErrorText();
        return out;
    }
    for (const QVariantList &r : rs.rows)
        out.append({r.value(0).toLongLong(), r.value(1).toString()});
    return out;
}

QStringList TNachpruefungen::Noten()
{
    // The 16 permitted grades, with "6" as the one without plus or minus. The boxes are filled
    // from this list and lesen checks against it, so both follow a change here.
    return {QStringLiteral("1+"), QStringLiteral("1"),  QStringLiteral("1-"), QStringLiteral("2+"),
            QStringLiteral("2"),  QStringLiteral("2-"), QStringLiteral("3+"), QStringLiteral("3"),
            QStringLiteral("3-"), QStringLiteral("4+"), QStringLiteral("4"),  QStringLiteral("4-"),
            QStringLiteral("5+"), QStringLiteral("5"),  QStringLiteral("5-"), QStringLiteral("6")};
}

TNachpruefErgebnis TNachpruefungen::Uebernehmen()
{
    // Doubles as the error text of Speichern and must not carry over a message from an earlier
    // run.
    Meldung.clear();
    // The entries are stored before the question and outside the transaction below, so they stay
    // stored when the user then declines.
    if (!Speichern(&Meldung))
        return TNachpruefErgebnis::Fehler;
    // AA and BQ count only where their boxes are in use; entries in hidden boxes alone do not
    // suffice.
    const bool gefuellt = V.Gefuellt() || (BerufsbildendeBoxen && (AA.Gefuellt() || BQ.Gefuellt()));
    if (!gefuellt) {
        Meldung = QStringLiteral("Fehlerhafte Angaben");
        return TNachpruefErgebnis::Fehlerhaft;
    }
    // the neighbours are only looked up: a re-examination never creates a section
    const int vorher = m_verwalter.NachbarSJA_IDOhneAnlegen(m_sjaId, -1);
    const int nachher = m_verwalter.NachbarSJA_IDOhneAnlegen(m_sjaId, 1);
    const QString frage =
        V.Bestanden()
            ? QStringLiteral("In Leistungsdaten übernehmen und ggf. Versetzungsvermerk setzen und weitere "
                             "Daten (Klasse, Jahrgang usw.) aktualisieren?")
            : QStringLiteral("In Leistungsdaten übernehmen?");
    // Without a Frage callback the transfer goes ahead unasked, whereas a missing DarfNotenAendern
    // below counts as a refusal.
    if (Frage && !Frage(frage))
        return TNachpruefErgebnis::Abgebrochen;
    // the grade right is checked when the writes run, not only by the button
    if (!DarfNotenAendern || !DarfNotenAendern()) {
        Meldung =
            QStringLiteral("Sie haben nicht das Recht, die Leistungsdaten dieses Lernabschnitts zu ändern.");
        return TNachpruefErgebnis::KeinRecht;
    }
    // Grades and section changes belong together, so the commit comes only after ausfuehren has
    // got through all its steps.
    db::Transaction t(m_con);
    if (!ausfuehren(vorher, nachher) || !t.commit()) {
        // A text that is already set is kept; otherwise the database's last error is shown.
        if (Meldung.isEmpty())
            Meldung = m_con.lastErrorText();
        return TNachpruefErgebnis::Fehler;
    }
    return V.Bestanden() ? TNachpruefErgebnis::Versetzt : TNachpruefErgebnis::Uebernommen;
}

// Writes in widening steps: the grades of the passed subjects, then this section, then the next
// one and finally the previous one. Each step returns early when the following ones do not apply,
// and that counts as success; false is left for a failed statement.
bool TNachpruefungen::ausfuehren(int vorher, int nachher)
{
    const QString vier = QStringLiteral("4");
    QList<const TNachpruefung *> bestanden;
    if (V.Bestanden())
        bestanden << &V;
    if (BerufsbildendeBoxen) {
        if (AA.Bestanden())
            bestanden << &AA;
        if (BQ.Bestanden())
            bestanden << &BQ;
    }
    // Each passed subject gets the grade "4" in this section. It is bound first because the SET
    // part stands before the two keys in the statement.
    for (const TNachpruefung *n : bestanden)
        if (!m_con.execute(
                QStringLiteral("UPDATE SchuelerLeistungsdaten SET %1 WHERE Abschnitt_ID=? AND Fach_ID=?")
                    .arg(NoteSetzenSql()),
                {vier, m_abschnittId, n->Fach_ID.toLongLong()}))
            return false;
    if (!V.Bestanden())
        return true;

    // the follow-up class: the class's FKlasse by name in the next section
    QVariant folgeklasse;
    // A next section and a known class are both needed. If the class has FKlasse "6a", the class
    // named "6a" in the section nachher is sought; ORDER BY puts the lowest key first should the
    // name occur twice.
    if (nachher > 0 && !m_klassenId.isNull()) {
        const QString fklasse =
            m_con.scalar(QStringLiteral("SELECT FKlasse FROM Klassen WHERE ID=?"), {m_klassenId}).toString();
        if (!fklasse.isEmpty()) {
            const QVariant id = m_con.scalar(
                QStringLiteral(
                    "SELECT ID FROM Klassen WHERE Klasse=? AND Schuljahresabschnitts_ID=? ORDER BY ID"),
                {fklasse, nachher});
            if (id.isValid() && !id.isNull())
                folgeklasse = id.toLongLong();
        }
    }
    // Text and value list grow in step, so each added column needs its value at the same place.
    // With a date and a follow-up class there are 3 + 2 + 1 values plus the section key, seven in
    // all.
    QString sql = QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET VersetzungKrz=?, SemesterWertung=?, "
                                 "Wiederholung=?, AbschlussArt=NULL");
    QVariantList werte{QStringLiteral("V"), QStringLiteral("+"), QStringLiteral("-")};
    // Without a valid date both date columns keep what they have; the same holds below for
    // Folgeklasse_ID when no class was found.
    if (V.Datum.isValid()) {
        sql += QStringLiteral(", Konferenzdatum=?, ZeugnisDatum=?");
        werte << V.Datum << V.Datum;
    }
    if (folgeklasse.isValid()) {
        sql += QStringLiteral(", Folgeklasse_ID=?");
        werte << folgeklasse;
    }
    sql += QStringLiteral(" WHERE ID=?");
    werte << m_abschnittId;
    if (!m_con.execute(sql, werte))
        return false;

    // The next section is touched only if it is the current one and a follow-up class exists. With
    // nachher 13 and AktAbschnittID 13 the work goes on, with AktAbschnittID 12 it ends here.
    if (AktAbschnittID <= 0 || AktAbschnittID != nachher || !folgeklasse.isValid())
        return true;
    // The Schulform has to be set before the tester is asked for the next Jahrgang.
    TJahrgangTester tester(&m_con);
    tester.Schulform = SchulformKrz;
    // -1 stands for an unknown Jahrgang; the class is then still changed, while Jahrgang_ID and
    // ASDJahrgang stay as they are.
    const int naechster = m_jahrgangId.isNull() ? -1 : tester.NaechsterJahrgangID(m_jahrgangId.toInt());
    QString upd = QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET SemesterWertung=?, Wiederholung=?, "
                                 "Klassen_ID=?");
    QVariantList w{QStringLiteral("+"), QStringLiteral("-"), folgeklasse};
    if (naechster > 0) {
        upd += QStringLiteral(", Jahrgang_ID=?, ASDJahrgang=?");
        // Asked after NaechsterJahrgangID on the same tester, as the call itself names no
        // Jahrgang.
        w << naechster << tester.NaechsterASDJahrgang();
    }
    upd += QStringLiteral(" WHERE WechselNr=0 AND Schueler_ID=? AND Schuljahresabschnitts_ID=?");
    // The row is found by student and section, not by its key, so these two values have to come
    // last. If the row does not exist, nothing is created.
    w << m_schuelerId << nachher;
    if (!m_con.execute(upd, w))
        return false;
    if (vorher <= 0)
        return true;
    // The section before gets the same marks; without one, the check above has already ended the
    // method with success.
    return m_con.execute(
        QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET SemesterWertung=?, Wiederholung=? "
                       "WHERE Schueler_ID=? AND WechselNr=0 AND Schuljahresabschnitts_ID=?"),
        {QStringLiteral("+"), QStringLiteral("-"), m_schuelerId, vorher});
}

// --- window

TFrm_Nachpruefungen::TFrm_Nachpruefungen(TNachpruefungen &daten, const QString &vorNachname,
                                         int dropDownAnzahl, QWidget *parent)
    : QDialog(parent), m_daten(daten)
{
    setObjectName(QStringLiteral("TFrm_Nachpruefungen"));
    setWindowTitle(QStringLiteral("Nachprüfungen für ") + vorNachname);
    // Must come before the calls of box, which fill their subject lists from m_faecher.
    m_faecher = daten.Faecher();
    auto *lay = new QVBoxLayout(this);
    boxV = box(QStringLiteral("Für Versetzung"), "gbVersetzung", daten.V, dropDownAnzahl);
    boxAA =
        box(QStringLiteral("Für allgemeinbildenden Abschluss"), "gbAllgAbschluss", daten.AA, dropDownAnzahl);
    boxBQ = box(QStringLiteral("Für berufliche Qualifikation"), "gbBerufQuali", daten.BQ, dropDownAnzahl);
    for (const Box *b : {&boxV, &boxAA, &boxBQ})
        lay->addWidget(b->box);
    // Hidden boxes are still built, so Uebernehmen can read all three alike.
    boxAA.box->setVisible(daten.BerufsbildendeBoxen);
    boxBQ.box->setVisible(daten.BerufsbildendeBoxen);
    auto *unten = new QHBoxLayout;
    btnUebernehmen = new QPushButton(QStringLiteral("In Leistungsdaten übernehmen"), this);
    btnUebernehmen->setObjectName(QStringLiteral("btnUebernehmen"));
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
    unten->addWidget(btnUebernehmen);
    unten->addStretch(1);
    unten->addWidget(btnSchliessen);
    lay->addLayout(unten);
    lay->addStretch(1);
    connect(btnUebernehmen, &QPushButton::clicked, this, [this] { InLeistungsdatenUebernehmen(); });
    // Closing with this button means accept and therefore saves through done; Escape or the window
    // frame rejects and does not.
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(460);
    adjustSize();
}

// Builds one group with subject, date and grade and fills it from n. The widgets belong to the
// group box, the returned Box merely points to them.
TFrm_Nachpruefungen::Box TFrm_Nachpruefungen::box(const QString &titel, const char *name,
                                                  const TNachpruefung &n, int dropDown)
{
    Box b;
    b.box = new QGroupBox(titel, this);
    b.box->setObjectName(QLatin1String(name));
    auto *f = new QHBoxLayout(b.box);
    b.fach = new QComboBox(b.box);
    // The blank entry holds an invalid QVariant, which later reads back as "no subject".
    b.fach->addItem(QString(), QVariant());
    for (const auto &[id, krz] : m_faecher)
        b.fach->addItem(krz, id);
    // A subject that is not in the list gives -1 and so shows the blank entry.
    if (!n.Fach_ID.isNull() && n.Fach_ID.isValid())
        b.fach->setCurrentIndex(std::max(0, b.fach->findData(n.Fach_ID.toLongLong())));
    b.datum =
        new QLineEdit(n.Datum.isValid() ? n.Datum.toString(QStringLiteral("dd.MM.yyyy")) : QString(), b.box);
    b.datum->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    b.note = new QComboBox(b.box);
    b.note->addItem(QString());
    b.note->addItems(TNachpruefungen::Noten());
    b.note->setMaxVisibleItems(std::max(1, dropDown));
    // The blank entry shifts the list by one: "2" is found at index 5, an empty or unknown grade
    // ends at 0.
    b.note->setCurrentIndex(std::max(0, b.note->findText(n.NoteKrz)));
    for (auto [text, w] : {std::pair{"Fach", static_cast<QWidget *>(b.fach)},
                           std::pair{"Datum", static_cast<QWidget *>(b.datum)},
                           std::pair{"Note", static_cast<QWidget *>(b.note)}}) {
        auto *l = new QFormLayout;
        l->addRow(QString::fromUtf8(text), w);
        f->addLayout(l);
    }
    return b;
}

bool TFrm_Nachpruefungen::lesen(const Box &b, const QString &titel, TNachpruefung &n)
{
    // Writes into n before the checks are done, which is why Uebernehmen passes locals and not the
    // members of m_daten.
    n.Fach_ID = b.fach->currentData();
    n.NoteKrz = b.note->currentText();
    const QString d = b.datum->text().trimmed();
    // An empty field is allowed and leaves the date invalid, which Speichern stores as NULL; a
    // text that cannot be read as a date stops the transfer.
    n.Datum = QDate();
    if (!d.isEmpty()) {
        n.Datum = util::GermanDate(d);
        if (!n.Datum.isValid()) {
            ui::MessageDialog(QStringLiteral("\"%1\" ist kein gültiges Datum (%2, Datum).").arg(d, titel),
                              ui::mtError, ui::mbOK);
            return false;
        }
    }
    if (!n.NoteKrz.isEmpty() && !TNachpruefungen::Noten().contains(n.NoteKrz)) {
        ui::MessageDialog(QStringLiteral("\"%1\" ist keine gültige Note (%2, Note).").arg(n.NoteKrz, titel),
                          ui::mtError, ui::mbOK);
        return false;
    }
    return true;
}

bool TFrm_Nachpruefungen::Uebernehmen()
{
    // All or nothing: m_daten changes only after all three boxes have been read without a
    // complaint. The first faulty box shows its message and ends the reading.
    TNachpruefung v, aa, bq;
    if (!lesen(boxV, boxV.box->title(), v) || !lesen(boxAA, boxAA.box->title(), aa) ||
        !lesen(boxBQ, boxBQ.box->title(), bq))
        return false;
    m_daten.V = v;
    m_daten.AA = aa;
    m_daten.BQ = bq;
    return true;
}

void TFrm_Nachpruefungen::InLeistungsdatenUebernehmen()
{
    if (!Uebernehmen())
        return;
    // Installed only when the owner has set no question of its own. The lambda captures nothing,
    // so it may stay in m_daten after the window is gone.
    if (!m_daten.Frage)
        m_daten.Frage = [](const QString &f) {
            return ui::MessageDialog(f, ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
        };
    switch (m_daten.Uebernehmen()) {
    case TNachpruefErgebnis::Versetzt:
        // Calls the base class directly: the entries are already stored, and the override would
        // read and save them again.
        QDialog::done(QDialog::Accepted);
        break;
    case TNachpruefErgebnis::Fehlerhaft:
    case TNachpruefErgebnis::KeinRecht:
    case TNachpruefErgebnis::Fehler:
        ui::MessageDialog(m_daten.Meldung, ui::mtError, ui::mbOK);
        break;
    // After Uebernommen or Abgebrochen the window stays open without a message.
    default:
        break;
    }
}

void TFrm_Nachpruefungen::done(int r)
{
    // OK keeps the edits of the boxes; any other close drops them
    if (r == QDialog::Accepted) {
        // Returning before QDialog::done keeps the window open, so that a wrong entry or a failed
        // save can be put right.
        if (!Uebernehmen())
            return;
        QString fehler;
        if (!m_daten.Speichern(&fehler)) {
            ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
            return;
        }
    }
    QDialog::done(r);
}
