/*
 * Loads one row of SchuelerFoerderempfehlungen into a TFoerdermassnahme, shows it in a dialog and
 * writes it back on closing. Oeffnen() reads the row, keeps it as m_alt and fills the fields;
 * Werte() collects the fields into the same struct; done() compares the two and, when they differ
 * and editing is permitted, asks whether to save. The lists FoerderMemoFelder() and
 * FoerderDatumFelder() fix the order of the SQL columns, the struct arrays and the widgets alike,
 * so an index means the same field everywhere.
 */
#include "selection/foerdermassnahme.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/util/germanformat.h"
#include "ui/msgdialog.h"

namespace {

// Accepts a QDate, a QDateTime or text. Text is cut to ten characters before ISO parsing, so
// "2024-03-15 00:00:00" still gives 15 March 2024. NULL and unreadable text give an invalid QDate,
// which stands for "no date" throughout this code.
QDate foeDatumAus(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QDate foeDatumVon(const QString &t)
{
    return util::GermanDate(t);
}

// Captions in the order of FoerderDatumFelder(); done() also uses them to name the field with a
// bad date. They contain umlauts and are therefore read with fromUtf8, unlike the plain ASCII
// column names.
const char *const kFoeDatumTitel[kFoerderDaten] = {"Zeitrahmen für Umsetzung von",
                                                   "Zeitrahmen für Umsetzung bis", "Überprüfung bis",
                                                   "Nächstes Beratungsgespräch"};

} // namespace

// The order is binding: the dialog places entries 0 to 5 as group * 3 + column and puts 6 and 7
// under responsibility, and the same index selects Memos[i] and m_memos[i]. The names are pasted
// into the SQL text, so only fixed column names belong here.
const std::array<const char *, kFoerderMemos> &FoerderMemoFelder()
{
    static const std::array<const char *, kFoerderMemos> f{
        "Inhaltl_Prozessbez_Komp",       "Methodische_Komp",         "Lern_Arbeitsverhalten",
        "Massn_Inhaltl_Prozessbez_Komp", "Massn_Methodische_Komp",   "Massn_Lern_Arbeitsverhalten",
        "Verantwortlichkeit_Schueler",   "Verantwortlichkeit_Eltern"};
    return f;
}

// Index i also picks kFoeDatumTitel[i], Daten[i] and the matching input field; a new column has to
// be added to the captions and to kFoerderDaten as well.
const std::array<const char *, kFoerderDaten> &FoerderDatumFelder()
{
    static const std::array<const char *, kFoerderDaten> f{"Zeitrahmen_von_Datum", "Zeitrahmen_bis_Datum",
                                                           "Ueberpruefung_Datum",
                                                           "Naechstes_Beratungsgespraech"};
    return f;
}

// The select list is built from the two field lists, so the result positions follow from their
// sizes: five fixed columns at 0 to 4, memos from 5, dates from 5 + 8 = 13 to 16. f is overwritten
// only once a row was found; on failure it keeps its contents.
bool TFoerdermassnahmeDaten::Lesen(const QString &guid, TFoerdermassnahme &f, QString *fehler)
{
    QString sql = QStringLiteral("select GU_ID, Faecher, DatumAngelegt, EingabeFertig, Abgeschlossen");
    for (const char *m : FoerderMemoFelder())
        sql += QStringLiteral(", ") + QString::fromLatin1(m);
    for (const char *d : FoerderDatumFelder())
        sql += QStringLiteral(", ") + QString::fromLatin1(d);
    sql += QStringLiteral(" from SchuelerFoerderempfehlungen where GU_ID=?");
    db::ResultSet rs;
    if (!m_c.select(sql, rs, {guid}) || rs.rows.isEmpty()) {
        // An empty error text is taken to mean that the query ran but found no row, so the user is
        // told the measure is gone instead of seeing a blank message.
        if (fehler)
            *fehler = m_c.lastErrorText().isEmpty()
                          ? QStringLiteral("Die Fördermaßnahme ist nicht mehr vorhanden.")
                          : m_c.lastErrorText();
        return false;
    }
    const QVariantList &r = rs.rows.first();
    f = TFoerdermassnahme{};
    f.GU_ID = r[0].toString();
    f.Faecher = r[1].toString();
    f.DatumAngelegt = foeDatumAus(r[2]);
    // Both flags are stored as "+" or "-"; any other content, NULL included, reads as false.
    f.EingabeFertig = r[3].toString() == u"+";
    f.Abgeschlossen = r[4].toString() == u"+";
    for (int i = 0; i < kFoerderMemos; ++i)
        f.Memos[size_t(i)] = r[5 + i].toString();
    for (int i = 0; i < kFoerderDaten; ++i)
        f.Daten[size_t(i)] = foeDatumAus(r[5 + kFoerderMemos + i]);
    return true;
}

// Writes the editable columns in one UPDATE; DatumAngelegt is read by Lesen() but left out here. A
// refusal through darf returns before any SQL runs, and each failure returns false before a
// successful commit, with the reason in fehler if the caller passed one.
bool TFoerdermassnahmeDaten::Speichern(const TFoerdermassnahme &f, bool darf, QString *fehler)
{
    const auto nein = [&](const QString &t) {
        if (fehler)
            *fehler = t;
        return false;
    };
    if (!darf)
        return nein(QStringLiteral("Sie dürfen diese Fördermaßnahme nicht bearbeiten."));
    QString sql = QStringLiteral("UPDATE SchuelerFoerderempfehlungen SET Faecher=?, EingabeFertig=?, "
                                 "Abgeschlossen=?, DatumAenderungTessil=?");
    // Values must be appended in the order of the question marks. Faecher made up of blanks
    // becomes NULL, whereas a memo becomes NULL only when it is really empty; an invalid date is
    // stored as NULL too.
    QVariantList p{f.Faecher.trimmed().isEmpty() ? QVariant() : QVariant(f.Faecher),
                   f.EingabeFertig ? QStringLiteral("+") : QStringLiteral("-"),
                   f.Abgeschlossen ? QStringLiteral("+") : QStringLiteral("-"), QDateTime::currentDateTime()};
    for (int i = 0; i < kFoerderMemos; ++i) {
        sql +=
            QStringLiteral(", ") + QString::fromLatin1(FoerderMemoFelder()[size_t(i)]) + QStringLiteral("=?");
        p << (f.Memos[size_t(i)].isEmpty() ? QVariant() : QVariant(f.Memos[size_t(i)]));
    }
    for (int i = 0; i < kFoerderDaten; ++i) {
        sql += QStringLiteral(", ") + QString::fromLatin1(FoerderDatumFelder()[size_t(i)]) +
               QStringLiteral("=?");
        p << (f.Daten[size_t(i)].isValid() ? QVariant(f.Daten[size_t(i)]) : QVariant());
    }
    sql += QStringLiteral(" WHERE GU_ID=?");
    p << f.GU_ID;
    db::Transaction t(m_c);
    qint64 betroffen = 0;
    if (!t.isActive() || !m_c.execute(sql, p, &betroffen))
        return nein(QStringLiteral("Die Fördermaßnahme konnte nicht gespeichert werden: ") +
                    m_c.lastErrorText());
    // The statement can succeed and still hit no row, for instance when the measure was deleted
    // while the dialog was open. Without this count that would pass for a successful save.
    if (betroffen < 1)
        return nein(QStringLiteral("Die Fördermaßnahme ist nicht mehr vorhanden."));
    if (!t.commit())
        return nein(QStringLiteral("Die Fördermaßnahme konnte nicht gespeichert werden: ") +
                    m_c.lastErrorText());
    return true;
}

TFrm_SchuelerFoerdermassnahme::TFrm_SchuelerFoerdermassnahme(TFoerdermassnahmeDaten &daten, QWidget *parent)
    : QDialog(parent), m_daten_(daten)
{
    setObjectName(QStringLiteral("Frm_SchuelerFoerdermassnahme"));
    auto *lay = new QVBoxLayout(this);
    auto *kopf = new QFormLayout;
    edtFaecher = new QLineEdit(this);
    edtFaecher->setMaxLength(255);
    edtAngelegt = new QLineEdit(this);
    edtAngelegt->setReadOnly(true);
    edtAngelegt->setMaximumWidth(100);
    chkFertig = new QCheckBox(QStringLiteral("Texteingabe abgeschlossen"), this);
    kopf->addRow(QStringLiteral("Fördermaßnahme betrifft folgende Fächer"), edtFaecher);
    auto *zeile = new QHBoxLayout;
    zeile->addWidget(edtAngelegt);
    zeile->addStretch();
    zeile->addWidget(chkFertig);
    kopf->addRow(QStringLiteral("Angelegt am"), zeile);
    lay->addLayout(kopf);
    const QString spalten[3] = {QStringLiteral("Inhaltiche prozessbezogene Kompetenzen"),
                                QStringLiteral("Methodische Kompetenzen"),
                                QStringLiteral("Lern- und Arbeitsverhalten")};
    // Creates memo i and enters it in m_memos and m_memoTitel. The event filter sits on the
    // viewport because that is where a scroll area receives its mouse events; eventFilter()
    // compares against the same object.
    const auto memo = [this](int i, QWidget *eltern, const QString &titel) {
        auto *m = new QPlainTextEdit(eltern);
        m->setObjectName(QString::fromLatin1(FoerderMemoFelder()[size_t(i)]));
        m->setMinimumHeight(60);
        m->viewport()->installEventFilter(this);
        m_memos[size_t(i)] = m;
        m_memoTitel[size_t(i)] = titel;
        return m;
    };
    const char *gruppen[2] = {"Diagnose", "Maßnahme"};
    for (int g = 0; g < 2; ++g) {
        auto *box = new QGroupBox(QString::fromUtf8(gruppen[g]), this);
        auto *gl = new QGridLayout(box);
        for (int s = 0; s < 3; ++s) {
            gl->addWidget(new QLabel(spalten[s], box), 0, s);
            // Diagnose (g = 0) takes memos 0 to 2 and Maßnahme (g = 1) takes 3 to 5; the middle
            // column of the second box is 1 * 3 + 1 = 4, Massn_Methodische_Komp.
            gl->addWidget(memo(g * 3 + s, box, QString::fromUtf8(gruppen[g])), 1, s);
        }
        lay->addWidget(box);
    }
    auto *verantwortung = new QGroupBox(QStringLiteral("Verantwortlichkeit"), this);
    auto *vl = new QGridLayout(verantwortung);
    vl->addWidget(new QLabel(QStringLiteral("Schüler"), verantwortung), 0, 0);
    vl->addWidget(new QLabel(QStringLiteral("Eltern"), verantwortung), 0, 1);
    vl->addWidget(memo(6, verantwortung, QStringLiteral("Verantwortlichkeit")), 1, 0);
    vl->addWidget(memo(7, verantwortung, QStringLiteral("Verantwortlichkeit")), 1, 1);
    lay->addWidget(verantwortung);
    auto *weiter = new QGroupBox(QStringLiteral("Weiteres Vorgehen"), this);
    auto *wl = new QGridLayout(weiter);
    for (int i = 0; i < kFoerderDaten; ++i) {
        auto *e = new QLineEdit(weiter);
        e->setObjectName(QString::fromLatin1(FoerderDatumFelder()[size_t(i)]));
        e->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
        e->setMaximumWidth(100);
        m_daten[size_t(i)] = e;
        // Two dates per row, each a label and a field: i = 3 lands in row 1 with its label in
        // column 2 and its field in column 3.
        wl->addWidget(new QLabel(QString::fromUtf8(kFoeDatumTitel[i]), weiter), i / 2, (i % 2) * 2);
        wl->addWidget(e, i / 2, (i % 2) * 2 + 1);
    }
    chkAbgeschlossen = new QCheckBox(QStringLiteral("Fördermaßnahme ist abgeschlossen"), weiter);
    wl->addWidget(chkAbgeschlossen, 2, 0, 1, 4);
    lay->addWidget(weiter);
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    knoepfe->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(knoepfe);
    resize(900, 640);
    // Has to stay last, as it dereferences the memos, date fields and check boxes created above.
    // The dialog thus starts read-only until the caller permits editing.
    setAEndernErlaubt(false);
}

void TFrm_SchuelerFoerdermassnahme::setAEndernErlaubt(bool an)
{
    m_erlaubt = an;
    edtFaecher->setReadOnly(!an);
    for (QPlainTextEdit *m : m_memos)
        m->setReadOnly(!an);
    for (QLineEdit *e : m_daten)
        e->setReadOnly(!an);
    chkFertig->setEnabled(an);
    chkAbgeschlossen->setEnabled(an);
    // During construction name and title are both empty, so no title with an empty name is set;
    // later calls keep the suffix in step with the permission.
    if (!m_nachVorname.isEmpty() || !windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Fördermaßnahme für \"%1\"").arg(m_nachVorname) +
                       (an ? QString() : QStringLiteral(" (keine Änderung erlaubt)")));
}

bool TFrm_SchuelerFoerdermassnahme::Oeffnen(const QString &guid, const QString &nachVorname)
{
    m_nachVorname = nachVorname;
    setWindowTitle(QStringLiteral("Fördermaßnahme für \"%1\"").arg(nachVorname) +
                   (m_erlaubt ? QString() : QStringLiteral(" (keine Änderung erlaubt)")));
    QString fehler;
    TFoerdermassnahme f;
    if (!m_daten_.Lesen(guid, f, &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    // The row as read is the reference for done(). Werte() also starts from it, which carries over
    // GU_ID and DatumAngelegt, as neither can be edited.
    m_alt = f;
    zeigen(f);
    return true;
}

void TFrm_SchuelerFoerdermassnahme::zeigen(const TFoerdermassnahme &f)
{
    edtFaecher->setText(f.Faecher);
    edtAngelegt->setText(f.DatumAngelegt.isValid() ? f.DatumAngelegt.toString(QStringLiteral("dd.MM.yyyy"))
                                                   : QString());
    chkFertig->setChecked(f.EingabeFertig);
    chkAbgeschlossen->setChecked(f.Abgeschlossen);
    for (int i = 0; i < kFoerderMemos; ++i)
        m_memos[size_t(i)]->setPlainText(f.Memos[size_t(i)]);
    for (int i = 0; i < kFoerderDaten; ++i)
        m_daten[size_t(i)]->setText(f.Daten[size_t(i)].isValid()
                                        ? f.Daten[size_t(i)].toString(QStringLiteral("dd.MM.yyyy"))
                                        : QString());
}

TFoerdermassnahme TFrm_SchuelerFoerdermassnahme::Werte() const
{
    TFoerdermassnahme f = m_alt;
    f.Faecher = edtFaecher->text();
    f.EingabeFertig = chkFertig->isChecked();
    f.Abgeschlossen = chkAbgeschlossen->isChecked();
    for (int i = 0; i < kFoerderMemos; ++i)
        f.Memos[size_t(i)] = m_memos[size_t(i)]->toPlainText();
    // Text that is no date gives an invalid QDate here, just like an empty field; that is why
    // done() checks the raw texts before saving.
    for (int i = 0; i < kFoerderDaten; ++i)
        f.Daten[size_t(i)] = foeDatumVon(m_daten[size_t(i)]->text());
    return f;
}

// The editor opens without edit permission too, but its result is then dropped. Identical text is
// not set again, since setPlainText would discard the undo history.
void TFrm_SchuelerFoerdermassnahme::MemoBearbeiten(int i)
{
    if (!BemerkungBearbeiten || i < 0 || i >= kFoerderMemos)
        return;
    QPlainTextEdit *m = m_memos[size_t(i)];
    const std::optional<QString> neu = BemerkungBearbeiten(m_memoTitel[size_t(i)], m->toPlainText());
    // an emptied text leaves the field as it was
    if (!m_erlaubt || !neu || neu->trimmed().isEmpty() || neu->trimmed() == m->toPlainText())
        return;
    m->setPlainText(neu->trimmed());
}

bool TFrm_SchuelerFoerdermassnahme::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonDblClick)
        for (int i = 0; i < kFoerderMemos; ++i)
            if (o == m_memos[size_t(i)]->viewport()) {
                MemoBearbeiten(i);
                // Swallowing the event keeps the memo from selecting the word under the mouse.
                return true;
            }
    return QDialog::eventFilter(o, e);
}

// The close button, Escape and the window frame all arrive here through reject(). Returning
// without QDialog::done keeps the dialog open with its input; answering No closes it and drops the
// changes.
void TFrm_SchuelerFoerdermassnahme::done(int r)
{
    if (m_erlaubt && Werte() != m_alt) {
        const int antwort =
            ui::MessageDialog(QStringLiteral("Änderungen speichern?"), ui::mtConfirmation, ui::mbYesNo);
        if (antwort == ui::mrYes) {
            for (int i = 0; i < kFoerderDaten; ++i) {
                const QString t = m_daten[size_t(i)]->text().trimmed();
                if (!t.isEmpty() && !foeDatumVon(t).isValid()) {
                    ui::MessageDialog(QStringLiteral("%1: \"%2\" ist kein gültiges Datum.")
                                          .arg(QString::fromUtf8(kFoeDatumTitel[i]), t),
                                      ui::mtError, ui::mbOK);
                    return;
                }
            }
            QString fehler;
            // Without a DarfSpeichern callback darf is true, so m_erlaubt, checked above, decides
            // alone.
            if (!m_daten_.Speichern(Werte(), !DarfSpeichern || DarfSpeichern(), &fehler)) {
                ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
                return;
            }
            m_alt = Werte();
        }
    }
    QDialog::done(r);
}
