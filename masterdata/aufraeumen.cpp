/*
 * Clears out a school term: it deletes students who have left or are marked as deleted, then the
 * courses nobody refers to any more. TAufraeumen does the database work and collects error texts,
 * while the dialog picks the term, asks for confirmation and shows progress. The order matters,
 * because the grade rows of the students would otherwise still hold their courses in use. Each
 * student and each course has a transaction of its own, so one failure leaves the others done.
 * What could not be deleted is listed at the end.
 */
#include "masterdata/aufraeumen.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/school/abhaengigetabellen.h"
#include "core/util/messagedialog.h"

namespace masterdata {

// A null connection is accepted here; the methods below test for it before they use it.
TAufraeumen::TAufraeumen(db::Connection *connection) : m_connection(connection) {}

QList<TAufraeumSchueler> TAufraeumen::Schueler(qint64 sjaID) const
{
    QList<TAufraeumSchueler> liste;
    db::ResultSet rs;
    // The condition is status 8 or 9, or the deletion mark "+", and in either case the given term
    // must be the student's current one. Without a connection or when the query fails, the list
    // stays empty.
    if (!m_connection ||
        !m_connection->select(
            QStringLiteral("select ID, Name, Vorname from Schueler where (Status in (8,9) or "
                           "Geloescht=?) and Schuljahresabschnitts_ID=? order by ID"),
            rs, {QStringLiteral("+"), sjaID}))
        return liste;
    // The name is put together as "Name, Vorname" for the error lines of SchuelerLoeschen.
    for (const QVariantList &r : rs.rows)
        liste.append({r.at(0).toLongLong(), r.at(1).toString() + QStringLiteral(", ") + r.at(2).toString()});
    return liste;
}

// Deletes the students one by one and goes on after a failure. True means that every one of them
// is gone; an empty list counts as success, provided there is a connection.
bool TAufraeumen::SchuelerLoeschen(const QList<TAufraeumSchueler> &schueler,
                                   const std::function<void(int)> &fortschritt)
{
    // The error list starts afresh here and not in KurseBereinigen, so after both steps, called in
    // this order, it holds the messages of both.
    m_fehler.clear();
    if (!m_connection)
        return false;
    // Each statement is prepared once for the whole run.
    db::StatementCache cache(*m_connection);
    int n = 0;
    for (const TAufraeumSchueler &s : schueler) {
        bool ok = false;
        QString meldung;
        {
            // One transaction per student: a failure undoes this student completely and leaves
            // those already committed untouched.
            db::Transaction tx(*m_connection);
            if (!tx.isActive())
                meldung = m_connection->lastErrorText();
            else if (school::SchuelerDatenLoeschen(*m_connection, s.ID, true, {}, &meldung)) {
                // The student's own row goes last, after the data that depends on it. A failed
                // delete and a failed commit share the error branch.
                if (m_connection->execute(QStringLiteral("delete from Schueler where ID=?"), {s.ID}) &&
                    tx.commit())
                    ok = true;
                else
                    meldung = m_connection->lastErrorText();
            }
            // Leaving the block rolls back whatever of this student was deleted.
        }
        // By now the transaction has ended. An entry reads like "Name, Vorname (123): error text",
        // so the student can be found by ID.
        if (!ok)
            m_fehler << QStringLiteral("%1 (%2): %3").arg(s.Name).arg(s.ID).arg(meldung);
        // Failed students are counted too, so the count reaches the size of the list in any case.
        if (fortschritt)
            fortschritt(++n);
    }
    return m_fehler.isEmpty();
}

// Returns the number of deleted courses, or -1 without a connection, when the course list cannot
// be read, or when at least one course failed. With -1, other courses may still have been deleted,
// since each is committed separately.
int TAufraeumen::KurseBereinigen(qint64 sjaID, const std::function<void(int)> &fortschritt)
{
    if (!m_connection)
        return -1;
    db::ResultSet rs;
    if (!m_connection->select(
            QStringLiteral("select distinct ID from Kurse where Schuljahresabschnitts_ID=? order by ID"), rs,
            {sjaID}))
        return -1;
    int geloescht = 0;
    int n = 0;
    bool fehler = false;
    for (const QVariantList &r : rs.rows) {
        const qint64 kurs = r.at(0).toLongLong();
        // Reported before the course is examined, so courses that stay are counted as well.
        if (fortschritt)
            fortschritt(++n);
        // A course still named by a grade row or an exam subject is in use.
        const int anzahl =
            m_connection
                ->scalar(QStringLiteral(
                             "select (select count(ID) from SchuelerLeistungsdaten where Kurs_ID is not "
                             "null and Kurs_ID=?) + (select count(*) from SchuelerAbiFaecher where "
                             "Kurs_ID=?)"),
                         {kurs, kurs})
                .toInt();
        // The two counts are added, so one reference of either kind is enough: 0 grade rows and 1
        // exam subject give 1, and the course stays.
        if (anzahl != 0)
            continue;
        // Its members and teachers go with it, so that no row points to a course that is gone.
        db::Transaction tx(*m_connection);
        // The chain stops at the first step that fails. Then commit is not reached, and tx rolls
        // back at the end of this pass of the loop, so a course never loses its members while
        // staying itself.
        const bool ok =
            tx.isActive() &&
            m_connection->execute(QStringLiteral("delete from Kurs_Schueler where Kurs_ID=?"), {kurs}) &&
            m_connection->execute(QStringLiteral("delete from KursLehrer where Kurs_ID=?"), {kurs}) &&
            m_connection->execute(QStringLiteral("delete from Kurse where ID=?"), {kurs}) && tx.commit();
        if (ok) {
            ++geloescht;
        } else {
            fehler = true;
            // The run continues with the next course; the flag only turns the final result into
            // -1.
            m_fehler << QStringLiteral("Kurs %1: %2").arg(kurs).arg(m_connection->lastErrorText());
        }
    }
    return fehler ? -1 : geloescht;
}

// Builds the window in code and fills the term list, newest first. Without a connection the list
// has just its empty entry, so a run cannot be started.
TFrm_Aufraeumen::TFrm_Aufraeumen(db::Connection *connection, QWidget *parent)
    : QDialog(parent), m_aufraeumen(connection)
{
    setObjectName(QStringLiteral("Frm_Aufraeumen"));
    setWindowTitle(QStringLiteral("Aufräumen"));
    auto *lay = new QVBoxLayout(this);
    auto *text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral(
        "Hier werden alle Schüler und Schülerinnen mit dem Status \"Abgänger\" oder \"Abschluss\" sowie "
        "alle als gelöscht markierten Schüler und Schülerinnen, deren aktueller Abschnitt der gewählte ist, "
        "mit "
        "sämtlichen Daten gelöscht. Danach werden die Kurse dieses Abschnitts entfernt, auf die keine "
        "Leistungsdaten mehr verweisen.\n\nAnschließend können Lehrkräfte, die seit diesem Abschnitt nicht "
        "mehr "
        "unterrichtet haben, gelöscht werden.\n\nFühren Sie diesen Schritt nur aus, wenn Sie eine aktuelle "
        "Datensicherung zur Hand haben!"));
    text->setFixedHeight(165);
    lay->addWidget(text);
    lay->addWidget(new QLabel(QStringLiteral("Abschnitt, in dem aufgeräumt werden soll"), this));
    edJahr = new QComboBox(this);
    edJahr->setObjectName(QStringLiteral("edJahr"));
    // The empty entry with ID 0 is selected at first, so a term has to be chosen deliberately.
    edJahr->addItem(QString(), 0);
    db::ResultSet rs;
    if (connection &&
        connection->select(
            QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr desc, "
                           "Abschnitt desc"),
            rs))
        for (const QVariantList &r : rs.rows)
            edJahr->addItem(QStringLiteral("%1/%2, %3. Abschnitt")
                                .arg(r.at(1).toInt())
                                .arg((r.at(1).toInt() + 1) % 100, 2, 10, QLatin1Char('0'))
                                .arg(r.at(2).toInt()),
                            r.at(0));
    // The entries above show the school year with a two-digit second half: 2008 gives (2008 + 1) %
    // 100 = 9, padded to "2008/09", and 1999 gives "1999/00". The term ID travels along as item
    // data.
    lay->addWidget(edJahr);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setValue(0);
    lay->addWidget(Progress);
    auto *knoepfe = new QHBoxLayout;
    btnStArt = new QPushButton(QStringLiteral("Jetzt aufräumen"), this);
    btnStArt->setObjectName(QStringLiteral("btnStArt"));
    // Stays off until the handler below sees an entry with text; going back to the empty entry
    // switches it off again.
    btnStArt->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    knoepfe->addStretch();
    knoepfe->addWidget(btnStArt);
    knoepfe->addWidget(Button2);
    lay->addLayout(knoepfe);
    connect(edJahr, &QComboBox::currentIndexChanged, this,
            [this] { btnStArt->setEnabled(!edJahr->currentText().isEmpty()); });
    connect(btnStArt, &QPushButton::clicked, this, &TFrm_Aufraeumen::btnStArtClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 340);
}

TFrm_Aufraeumen::~TFrm_Aufraeumen() = default;

// Runs the whole clean-up for the chosen term: collect the students, ask, delete them, then tidy
// the courses. The dialog closes only after complete success.
void TFrm_Aufraeumen::btnStArtClick()
{
    const qint64 sja = edJahr->currentData().toLongLong();
    const QString text = edJahr->currentText();
    // Second guard beside the disabled button: the empty entry carries 0, which is no term.
    if (sja <= 0)
        return;
    btnStArt->setEnabled(false);
    Button2->setEnabled(false);
    // Both buttons are locked for the duration, so each way out from here on has to call this, or
    // the dialog would stay unusable.
    const auto freigeben = [this] {
        btnStArt->setEnabled(true);
        Button2->setEnabled(true);
    };
    const QList<TAufraeumSchueler> schueler = m_aufraeumen.Schueler(sja);
    if (schueler.isEmpty()) {
        util::MessageDialog(
            QStringLiteral("Es wurden keine Schüler mit Status \"Abgänger\", \"Abschluss\" oder "
                           "\"Gelöscht\" im Schuljahr %1 gefunden")
                .arg(text),
            util::mtInformation, util::mbOK);
        freigeben();
        return;
    }
    if (util::MessageDialog(
            QStringLiteral("Es werden sämtliche Daten von %1 Schülern und Schülerinnen mit Status "
                           "\"Abgänger\", \"Abschluss\" oder \"Gelöscht\" im Schuljahr %2 "
                           "gelöscht...Wollen Sie das wirklich tun?")
                .arg(schueler.size())
                .arg(text),
            util::mtConfirmation, util::mbYesNo) == util::mrNo) {
        freigeben();
        return;
    }
    // Set before the run, because the callback passes a running count from 1 up to this number.
    Progress->setMaximum(int(schueler.size()));
    const bool alleSchueler = m_aufraeumen.SchuelerLoeschen(schueler, [this](int n) {
        // The deletion runs in the window's own thread, so events are processed here to let the
        // bar repaint. User input is held back, which keeps clicks and keys from reaching the
        // dialog in the middle of a run.
        Progress->setValue(n);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    Progress->setValue(0);
    // Runs even when some students could not be deleted; courses their remaining grade rows refer
    // to are then kept. No callback is passed, so the bar stays at 0.
    const int kurse = m_aufraeumen.KurseBereinigen(sja);
    const QStringList fehler = m_aufraeumen.Fehler();
    Progress->setValue(0);
    freigeben();
    // Both steps must have succeeded; -1 from the courses counts as failure, while 0 just means
    // that none had to go. Otherwise the dialog stays open for another attempt.
    if (alleSchueler && kurse >= 0) {
        util::MessageDialog(QStringLiteral("Fertig"), util::mtInformation, util::mbOK);
        accept();
        return;
    }
    // Nothing reported as done that did not go through.
    util::ShowMessageList(fehler, QStringLiteral("Nicht gelöscht"));
}

} // namespace masterdata
