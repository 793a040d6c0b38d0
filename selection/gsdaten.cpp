/*
 * Loads, edits and stores a student's primary school record: ten grades, three averages calculated
 * from them, and details such as class teacher and remarks. TGSDatenDaten does the database work,
 * while the dialog holds the record in m_d. setSchueler_ID() has to run first, since it loads m_d
 * and with it the ID that saving needs. On saving, uebernehmen() checks the fields and moves them
 * into m_d, Speichern() recalculates the averages and writes, and zeigen() puts the result back on
 * screen. Labels, column names, grades and edit fields share one subject index from 0 to 9, so
 * their order must change together.
 */
#include "selection/gsdaten.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/util/schoolfunctions.h"
#include "ui/msgdialog.h"

namespace {

// Same order as GSNotenFelder(). The texts serve as field labels and name the subject in the
// message about an invalid grade.
const char *const kGSBeschriftung[kGSFaecher] = {"Sprachgebrauch", "Lesen",        "Rechtschreiben", "Sachunterricht",
                                               "Mathematik",     "Englisch",     "Kunst/Textil",   "Musik",
                                               "Sport",          "Religion"};

// Without a grade there is no average, which also avoids dividing by zero. Sum 7 from 3 grades
// gives 2.33.
std::optional<double> gsSchnitt(int summe, int anzahl)
{
    if (anzahl == 0)
        return std::nullopt;
    return RoundToDecimals(2, double(summe) / double(anzahl));
}

// A missing average becomes an invalid QVariant instead of 0, which would look like a real value.
QVariant gsOptWert(const std::optional<double> &d)
{
    return d ? QVariant(*d) : QVariant();
}

// Text of blanks alone counts as missing. Other text is passed on untrimmed, so outer spaces are
// kept.
QVariant gsTextOderNull(const QString &t)
{
    return t.trimmed().isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

// The names go directly into the SQL, so they must be the table's column names. The position
// matters too: 0 to 2 form the language average, 0 to 4 count double in the weighted one, and 9 is
// left out of it.
const std::array<const char *, kGSFaecher> &GSNotenFelder()
{
    static const std::array<const char *, kGSFaecher> felder{
        "Note_Sprachgebrauch", "Note_Lesen",  "Note_Rechtschreiben", "Note_Sachunterricht", "Note_Mathematik",
        "Note_Englisch",       "Note_KunstTextil", "Note_Musik",     "Note_Sport",          "Note_Religion"};
    return felder;
}

// A missing grade adds neither to the sum nor to the count. Sprachgebrauch 2, Lesen 3, Mathematik
// 1 and Sport 3 give Sprache 5/2 = 2.5, Einfach 9/4 = 2.25 and Gewichtet (4+6+2+3)/(2+2+2+1) =
// 15/7 = 2.14.
void GSDurchschnitteBerechnen(TGSDaten &d)
{
    int s = 0, n = 0;
    for (int i = 0; i < 3; ++i)
        if (d.Noten[size_t(i)]) {
            s += *d.Noten[size_t(i)];
            ++n;
        }
    d.Sprache = gsSchnitt(s, n);
    s = n = 0;
    // Runs over all ten subjects, so Religion counts here.
    for (const auto &note : d.Noten)
        if (note) {
            s += *note;
            ++n;
        }
    d.Einfach = gsSchnitt(s, n);
    // German parts, Sachunterricht and Mathematik twice, Religion not at all
    s = n = 0;
    for (int i = 0; i < 9; ++i)
        if (const auto &note = d.Noten[size_t(i)]) {
            // The weight goes into the divisor as well, which keeps the result within the range of
            // the grades.
            const int gewicht = i < 5 ? 2 : 1;
            s += gewicht * *note;
            n += gewicht;
        }
    d.Gewichtet = gsSchnitt(s, n);
}

// A missing row is not an error: d is then empty except for the ID, and with anlegen a row holding
// just that ID is inserted. If the select itself fails, d keeps its old content.
bool TGSDatenDaten::Lesen(qint64 schuelerId, TGSDaten &d, bool anlegen, QString *fehler)
{
    QString sql = QStringLiteral("select ");
    // The grades come first, so result columns 0 to 9 equal the subject index; the averages follow
    // at 10 to 12 and the remaining fields at 13 to 17.
    for (const char *f : GSNotenFelder())
        sql += QString::fromLatin1(f) + QStringLiteral(", ");
    sql += QStringLiteral("Durchschnittsnote_Sprache, Durchschnittsnote_Einfach, Durchschnittsnote_Gewichtet, "
                          "Anrede_Klassenlehrer, Nachname_Klassenlehrer, GS_Klasse, Bemerkungen, Geschwisterkind "
                          "from SchuelerGSDaten where Schueler_ID=?");
    db::ResultSet rs;
    if (!m_c.select(sql, rs, {schuelerId})) {
        if (fehler)
            *fehler = m_c.lastErrorText();
        return false;
    }
    // Starting from a fresh record keeps values of a previously loaded student out of this one.
    d = TGSDaten{};
    d.Schueler_ID = schuelerId;
    if (rs.rows.isEmpty()) {
        if (anlegen && !m_c.execute(QStringLiteral("INSERT INTO SchuelerGSDaten (Schueler_ID) VALUES (?)"),
                                    {schuelerId})) {
            if (fehler)
                *fehler = QStringLiteral("Die Grundschuldaten konnten nicht angelegt werden: ") +
                          m_c.lastErrorText();
            return false;
        }
        return true;
    }
    const QVariantList &r = rs.rows.first();
    // NULL has to be tested before toInt(), which would turn it into the grade 0.
    for (int i = 0; i < kGSFaecher; ++i)
        if (!r[i].isNull() && r[i].isValid())
            d.Noten[size_t(i)] = r[i].toInt();
    const auto opt = [](const QVariant &v) {
        return v.isNull() || !v.isValid() ? std::optional<double>() : std::optional<double>(v.toDouble());
    };
    d.Sprache = opt(r[10]);
    d.Einfach = opt(r[11]);
    d.Gewichtet = opt(r[12]);
    d.Anrede_Klassenlehrer = r[13].toString();
    d.Nachname_Klassenlehrer = r[14].toString();
    d.GS_Klasse = r[15].toString();
    d.Bemerkungen = r[16].toString();
    // "+" alone means yes; "-", NULL or other content means no. Speichern() writes "+" or "-".
    d.Geschwisterkind = r[17].toString() == u"+";
    return true;
}

// d.Schueler_ID must be set. The right is checked before anything changes; after that the averages
// in d are renewed, even if the write then fails.
bool TGSDatenDaten::Speichern(TGSDaten &d, bool darf12, QString *fehler)
{
    // Stores the message if the caller wants one and returns false, so each failure below is a
    // single return.
    const auto nein = [&](const QString &t) {
        if (fehler)
            *fehler = t;
        return false;
    };
    if (!darf12)
        return nein(QStringLiteral("Sie haben nicht das Recht, die Grundschuldaten zu ändern."));
    GSDurchschnitteBerechnen(d);
    // The values in p must follow the placeholders exactly: ten grades, three averages, five
    // further fields and finally the student's ID, 19 in all.
    QString sql = QStringLiteral("UPDATE SchuelerGSDaten SET ");
    QVariantList p;
    for (int i = 0; i < kGSFaecher; ++i) {
        sql += QString::fromLatin1(GSNotenFelder()[size_t(i)]) + QStringLiteral("=?, ");
        p << (d.Noten[size_t(i)] ? QVariant(*d.Noten[size_t(i)]) : QVariant());
    }
    sql += QStringLiteral("Durchschnittsnote_Sprache=?, Durchschnittsnote_Einfach=?, "
                          "Durchschnittsnote_Gewichtet=?, Anrede_Klassenlehrer=?, Nachname_Klassenlehrer=?, "
                          "GS_Klasse=?, Bemerkungen=?, Geschwisterkind=? WHERE Schueler_ID=?");
    p << gsOptWert(d.Sprache) << gsOptWert(d.Einfach) << gsOptWert(d.Gewichtet) << gsTextOderNull(d.Anrede_Klassenlehrer)
      << gsTextOderNull(d.Nachname_Klassenlehrer) << gsTextOderNull(d.GS_Klasse) << gsTextOderNull(d.Bemerkungen)
      << (d.Geschwisterkind ? QStringLiteral("+") : QStringLiteral("-")) << d.Schueler_ID;
    // The count, a possible insert and the update belong to one transaction, which is confirmed by
    // the commit below.
    db::Transaction t(m_c);
    if (!t.isActive())
        return nein(m_c.lastErrorText());
    // the row may be missing when the dialog opened read-only before
    const QVariant da = m_c.scalar(QStringLiteral("select count(*) from SchuelerGSDaten where Schueler_ID=?"),
                                   {d.Schueler_ID});
    // The order of the conditions is the order of work: a failed count stops everything, a count
    // of 0 inserts the row, then the update runs. The insert has to come first, because an UPDATE
    // that finds no row changes nothing and still reports no error.
    if (!da.isValid() ||
        (da.toInt() == 0 &&
         !m_c.execute(QStringLiteral("INSERT INTO SchuelerGSDaten (Schueler_ID) VALUES (?)"), {d.Schueler_ID})) ||
        !m_c.execute(sql, p))
        return nein(QStringLiteral("Die Grundschuldaten konnten nicht gespeichert werden: ") + m_c.lastErrorText());
    if (!t.commit())
        return nein(QStringLiteral("Die Grundschuldaten konnten nicht gespeichert werden: ") + m_c.lastErrorText());
    return true;
}

// Builds the empty form; the data arrives with setSchueler_ID(). Without darf12 the grades can be
// read but not edited, and the other inputs and the calculate button are disabled.
TFrm_SchuelerGSDaten::TFrm_SchuelerGSDaten(TGSDatenDaten &daten, bool darf12, QWidget *parent)
    : QDialog(parent), m_daten(daten), m_darf12(darf12)
{
    setObjectName(QStringLiteral("Frm_SchuelerGSDaten"));
    auto *lay = new QVBoxLayout(this);
    auto *noten = new QGroupBox(QStringLiteral("Noten"), this);
    auto *g = new QGridLayout(noten);
    g->addWidget(new QLabel(QStringLiteral("<b>Deutsch</b>"), noten), 0, 0, 1, 2);
    for (int i = 0; i < kGSFaecher; ++i) {
        auto *e = new QLineEdit(noten);
        e->setObjectName(QString::fromLatin1(GSNotenFelder()[size_t(i)]));
        e->setMaxLength(1);
        e->setMaximumWidth(40);
        e->setReadOnly(!darf12);
        m_noten[size_t(i)] = e;
        // The three German parts stand in rows 1 to 3 under their heading, the next four subjects
        // in the second block, the last three in the third. Index 5 gives (5-3)%4+1 = row 3,
        // column 2; index 8 gives row 2, column 4. The edit field sits one column right of its
        // label.
        const int zeile = i < 3 ? i + 1 : (i - 3) % 4 + 1;
        const int spalte = i < 3 ? 0 : i < 7 ? 2 : 4;
        g->addWidget(new QLabel(QString::fromUtf8(kGSBeschriftung[i]), noten), zeile, spalte);
        g->addWidget(e, zeile, spalte + 1);
    }
    lay->addWidget(noten);
    auto *schnitte = new QGroupBox(QStringLiteral("Durchschnittsnoten"), this);
    auto *fs = new QFormLayout(schnitte);
    const char *namen[3] = {"Durchschnittsnote_Sprache", "Durchschnittsnote_Einfach", "Durchschnittsnote_Gewichtet"};
    const char *titel[3] = {"Sprache", "Einfach", "Gewichtet"};
    for (int i = 0; i < 3; ++i) {
        auto *e = new QLineEdit(schnitte);
        e->setObjectName(QString::fromLatin1(namen[i]));
        // Read-only even with the right to edit, because the averages come from the grades alone.
        e->setReadOnly(true);
        e->setMaximumWidth(80);
        m_schnitte[size_t(i)] = e;
        fs->addRow(QString::fromLatin1(titel[i]), e);
    }
    btnBerechnen = new QPushButton(QStringLiteral("Durchschnitte berechnen"), schnitte);
    btnBerechnen->setObjectName(QStringLiteral("btnBerechnen"));
    btnBerechnen->setEnabled(darf12);
    fs->addRow(btnBerechnen);
    lay->addWidget(schnitte);
    auto *weiteres = new QGroupBox(QStringLiteral("Klassenlehrer und Weiteres"), this);
    auto *fw = new QFormLayout(weiteres);
    cbAnrede = new QComboBox(weiteres);
    // The blank first entry means no form of address; zeigen() falls back to it.
    cbAnrede->addItems({QString(), QStringLiteral("Frau"), QStringLiteral("Herr")});
    edtLehrer = new QLineEdit(weiteres);
    edtLehrer->setMaxLength(50);
    edtKlasse = new QLineEdit(weiteres);
    edtKlasse->setMaxLength(10);
    memBemerkungen = new QPlainTextEdit(weiteres);
    memBemerkungen->setMaximumHeight(70);
    chkGeschwister = new QCheckBox(QStringLiteral("Geschwisterkind"), weiteres);
    fw->addRow(QStringLiteral("Anrede Klassenlehrer"), cbAnrede);
    fw->addRow(QStringLiteral("Nachname Klassenlehrer"), edtLehrer);
    fw->addRow(QStringLiteral("Klasse an der Grundschule"), edtKlasse);
    fw->addRow(QStringLiteral("Bemerkungen"), memBemerkungen);
    fw->addRow(chkGeschwister);
    for (QWidget *w : std::initializer_list<QWidget *>{cbAnrede, edtLehrer, edtKlasse, memBemerkungen, chkGeschwister})
        w->setEnabled(darf12);
    lay->addWidget(weiteres);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // accept() is virtual, so OK reaches the override below, which saves before closing.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
    connect(btnBerechnen, &QPushButton::clicked, this, [this] { berechnenUndSpeichern(); });
}

// m_darf12 is passed as anlegen, so opening the record without the right to edit creates no row.
// On failure the message has already been shown and the fields stay unfilled by this call.
bool TFrm_SchuelerGSDaten::setSchueler_ID(qint64 id, const QString &name, const QString &vorname)
{
    // Both names go in with a single arg() call, so a "%2" inside the surname would not be
    // replaced.
    setWindowTitle(QStringLiteral("Grundschuldaten für \"%1, %2\" bearbeiten").arg(name, vorname));
    QString fehler;
    if (!m_daten.Lesen(id, m_d, m_darf12, &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    zeigen();
    return true;
}

void TFrm_SchuelerGSDaten::zeigen()
{
    for (int i = 0; i < kGSFaecher; ++i)
        m_noten[size_t(i)]->setText(m_d.Noten[size_t(i)] ? QString::number(*m_d.Noten[size_t(i)]) : QString());
    const std::optional<double> s[3] = {m_d.Sprache, m_d.Einfach, m_d.Gewichtet};
    // Two decimals with a German comma: 2.5 appears as "2,50". A missing average leaves the field
    // empty.
    for (int i = 0; i < 3; ++i)
        m_schnitte[size_t(i)]->setText(s[i] ? QLocale(QLocale::German).toString(*s[i], 'f', 2) : QString());
    // findText() gives -1 for a text not in the list; qMax turns that into index 0, the blank
    // entry.
    cbAnrede->setCurrentIndex(qMax(0, cbAnrede->findText(m_d.Anrede_Klassenlehrer)));
    edtLehrer->setText(m_d.Nachname_Klassenlehrer);
    edtKlasse->setText(m_d.GS_Klasse);
    memBemerkungen->setPlainText(m_d.Bemerkungen);
    chkGeschwister->setChecked(m_d.Geschwisterkind);
}

// Works on a copy of m_d, so an invalid grade leaves the record untouched, and the student's ID is
// carried over.
bool TFrm_SchuelerGSDaten::uebernehmen()
{
    TGSDaten d = m_d;
    for (int i = 0; i < kGSFaecher; ++i) {
        const QString t = m_noten[size_t(i)]->text().trimmed();
        if (t.isEmpty()) {
            // An emptied field removes the grade instead of keeping the old one.
            d.Noten[size_t(i)].reset();
            continue;
        }
        bool ok = false;
        const int n = t.toInt(&ok);
        // Rejects "x" as well as "0" and "7". The first bad field ends the check with a message
        // naming its subject.
        if (!ok || n < 1 || n > 6) {
            ui::MessageDialog(QStringLiteral("%1: \"%2\" ist keine Note von 1 bis 6.")
                                  .arg(QString::fromUtf8(kGSBeschriftung[i]), t),
                              ui::mtError, ui::mbOK);
            return false;
        }
        d.Noten[size_t(i)] = n;
    }
    d.Anrede_Klassenlehrer = cbAnrede->currentText();
    d.Nachname_Klassenlehrer = edtLehrer->text();
    d.GS_Klasse = edtKlasse->text();
    d.Bemerkungen = memBemerkungen->toPlainText();
    d.Geschwisterkind = chkGeschwister->isChecked();
    m_d = d;
    return true;
}

// Shared by the calculate button and OK. The averages cannot be calculated without saving, since
// Speichern() does both.
bool TFrm_SchuelerGSDaten::berechnenUndSpeichern()
{
    if (!uebernehmen())
        return false;
    QString fehler;
    if (!m_daten.Speichern(m_d, m_darf12, &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    // Needed after saving, because Speichern() has put the new averages into m_d.
    zeigen();
    return true;
}

// If checking or saving fails, the dialog stays open with the input intact. Without the right to
// edit it just closes, as Speichern() would refuse anyway.
void TFrm_SchuelerGSDaten::accept()
{
    if (m_darf12 && !berechnenUndSpeichern())
        return;
    QDialog::accept();
}
