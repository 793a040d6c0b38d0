/*
 * Loads one section's grades into a vector of rows, lets the user alter them and runs the
 * prognosis on the altered values. The calculation reads the rows through a cursor adapter that
 * refers to the same vector, so an edit counts in the next run without copying. Each row keeps its
 * values as read beside the current ones, which is what undo restores. Laden has to succeed before
 * the dialog is built, because the dialog's constructor already calculates. The dialog writes
 * edits into the model by row index and rebuilds its table after each run.
 */
#include "selection/prognoseplanspiel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/connection.h"
#include "rules/pm2wrapper.h"
#include "rules/prognoselauf.h"
#include "core/util/schoolfunctions.h"

namespace {

// Reduces a stored value to the texts the combo boxes offer: " 3 " and "03" give "3", while NULL,
// "2+", "0" and "7" give an empty string.
QString psLernbereichsnote(const QVariant &wert)
{
    bool ok = false;
    const int n = wert.toString().trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 6 ? QString::number(n) : QString();
}

// Ranks run from 1 for "HF" to 5 for "SF"; a group outside the list gets 6 and sorts behind them.
int psRang(const QString &gruppe)
{
    static const QStringList reihe{QStringLiteral("HF"), QStringLiteral("NW"), QStringLiteral("GL"),
                                   QStringLiteral("AL"), QStringLiteral("SF")};
    const int i = int(reihe.indexOf(gruppe));
    return i < 0 ? 6 : i + 1;
}

} // namespace

// The working table as the wrapper reads it.
class TPrognosePlanspiel::Adapter : public rules::PM2Zeilen
{
public:
    // Keeps a reference, not a copy, so reloading, sorting and editing the vector show up in the
    // next read.
    explicit Adapter(std::vector<TPlanspielZeile> &z) : m_z(z) {}
    // There is no ready list of PrognoseFachZeile here; the rows are offered through the cursor
    // methods below.
    const std::vector<rules::PrognoseFachZeile> *alleZeilen() const override { return nullptr; }
    bool ersteZeile() override
    {
        m_pos = 0;
        return !m_z.empty();
    }
    // The position stops at the row count, so further calls after the end keep returning false and
    // wert() then gives an invalid QVariant.
    bool naechsteZeile() override
    {
        if (m_pos < m_z.size())
            ++m_pos;
        return m_pos < m_z.size();
    }
    // Hands out the current Note and Kursart, not the Orig values; this is how a tried change
    // reaches the calculation. Column names match regardless of case, and an unknown one gives an
    // invalid QVariant.
    QVariant wert(const QString &spalte) const override
    {
        if (m_pos >= m_z.size())
            return QVariant();
        const TPlanspielZeile &z = m_z[m_pos];
        const auto ist = [&](const char *n) { return spalte.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        if (ist("Fach"))
            return z.Fach;
        if (ist("Note"))
            return z.Note;
        if (ist("Kursart"))
            return z.Kursart;
        if (ist("FachIntern"))
            return z.FachIntern;
        if (ist("Fachgruppe"))
            return z.Fachgruppe;
        if (ist("FachName"))
            return z.FachName;
        return QVariant();
    }

private:
    std::vector<TPlanspielZeile> &m_z;
    size_t m_pos = 0;
};

// The wrapper holds a raw pointer to the adapter, and the adapter a reference to m_zeilen. The
// header must therefore declare m_zeilen, m_adapter and m_wrapper in this order: members are built
// in that order and destroyed in reverse.
TPrognosePlanspiel::TPrognosePlanspiel()
    : m_adapter(std::make_unique<Adapter>(m_zeilen)),
      m_wrapper(std::make_unique<rules::TPM2Wrapper>(m_adapter.get(), true))
{
    m_wrapper->setFullDokuMode(true);
}

// Defined here because the unique_ptr members need the complete types Adapter and TPM2Wrapper to
// delete them, and the header only declares those.
TPrognosePlanspiel::~TPrognosePlanspiel() = default;

void TPrognosePlanspiel::setFullDokuMode(bool an)
{
    m_wrapper->setFullDokuMode(an);
}

void TPrognosePlanspiel::setUhr(std::function<QDateTime()> uhr)
{
    m_wrapper->PrognoseBerechnung().setUhr(std::move(uhr));
}

// Can be called again for another section: the rows are emptied and the next run maps and sorts
// afresh. After a failure the row list is empty, but the name and learning-area fields may already
// hold new values if only the second query failed.
bool TPrognosePlanspiel::Laden(db::Connection &c, qint64 schuelerId, qint64 abschnittId)
{
    Meldung.clear();
    m_zeilen.clear();
    m_ersterLauf = true;
    db::ResultSet rs;
    if (!c.select(QStringLiteral("SELECT S.Name, S.Vorname, K.Klasse, A.ID AS Abschnitt_ID, A.Gesamtnote_GS, "
                                 "A.Gesamtnote_NW, J.InternKrz, J.ASDJahrgang FROM Schueler S, "
                                 "SchuelerLernabschnittsdaten A, EigeneSchule_Jahrgaenge J, Klassen K WHERE S.ID=? "
                                 "AND J.ID=A.Jahrgang_ID AND A.Schueler_ID=S.ID AND A.ID=? AND K.ID=A.Klassen_ID"),
                  rs, {schuelerId, abschnittId})) {
        Meldung = c.lastErrorText();
        return false;
    }
    // The tables are joined without outer joins, so a section whose class or year has no matching
    // row yields nothing at all.
    if (rs.rows.isEmpty()) {
        Meldung = QStringLiteral("Für den Lernabschnitt fehlen Klasse oder Jahrgang.");
        return false;
    }
    // Values are taken by position in the SELECT list, so a change to its columns must be followed
    // here; Jahrgang is column 7, ASDJahrgang, not the InternKrz before it.
    const QVariantList &r = rs.rows.first();
    Nachname = r.value(0).toString();
    Vorname = r.value(1).toString();
    Klasse = r.value(2).toString();
    Jahrgang = r.value(7).toString();
    LernbereichGS = LernbereichGSOrig = psLernbereichsnote(r.value(4));
    LernbereichNW = LernbereichNWOrig = psLernbereichsnote(r.value(5));

    db::ResultSet ld;
    if (!c.select(QStringLiteral("SELECT L.NotenKrz, L.Kursart, L.Fach_ID, L.Sortierung, F.FachKrz, F.StatistikKrz, "
                                 "F.Zeugnisdatenquelle_ID, F.ZeugnisBez, F.IstSprache FROM SchuelerLeistungsdaten L, "
                                 "EigeneSchule_Faecher F WHERE (L.Hochrechnung=0 OR L.Hochrechnung IS NULL) AND "
                                 "L.Abschnitt_ID=? AND L.AufZeugnis=? AND F.ID=L.Fach_ID ORDER BY L.Sortierung"),
                  ld, {abschnittId, QStringLiteral("+")})) {
        Meldung = c.lastErrorText();
        return false;
    }
    for (const QVariantList &z : ld.rows) {
        const QString kursart = z.value(1).toString().trimmed();
        if (!IstHauptkursart(kursart))
            continue;
        TPlanspielZeile p;
        p.FachIntern = z.value(4).toString();
        // Two characters are enough for the comparison with the religion codes below and are what
        // the adapter returns as "Fach".
        p.Fach = z.value(5).toString().left(2);
        p.FachName = z.value(7).toString().left(80);
        // The callback is optional; calling an empty std::function would throw, so it is tested
        // first. 0 stands for no colour.
        p.FachFarbe = FachFarbe && !z.value(6).isNull() ? FachFarbe(z.value(6).toString()) : 0;
        // KursartOrig gets the converted level, not the stored course type; it later decides
        // whether the row may be switched and what undo restores.
        p.Kursart = p.KursartOrig = rules::PlanspielNiveau(kursart);
        const QString n = z.value(0).toString().trimmed();
        // Only the leading digit is kept, so "2+" and "2-" both become "2"; a text that does not
        // start with 1 to 6 becomes an empty grade.
        p.Note = p.NoteOrig =
            !n.isEmpty() && n.at(0) >= QLatin1Char('1') && n.at(0) <= QLatin1Char('6') ? n.left(1) : QString();
        // The language flag is tested first, so it wins over a religion code; rows matching
        // neither keep an empty Fachgruppe.
        if (z.value(8).toString() == QLatin1String("+"))
            p.Fachgruppe = QStringLiteral("FS");
        else if (QStringList({"ER", "KR", "IR", "HR"}).contains(p.Fach))
            p.Fachgruppe = QStringLiteral("RE");
        p.SortierungF = z.value(3).toInt();
        m_zeilen.push_back(p);
    }
    m_wrapper->setNachname(Nachname);
    m_wrapper->setVorname(Vorname);
    m_wrapper->setJahrgang(Jahrgang);
    m_wrapper->setKlasse(Klasse);
    return true;
}

// Passes the two learning-area grades on before every run, since the wrapper keeps its own values;
// the subject rows it fetches through the adapter. Only the first run after Laden reorders the
// rows, so from then on a row index stays valid across recalculations.
QString TPrognosePlanspiel::Berechnen()
{
    m_wrapper->setGesamtnoteGS(LernbereichGS);
    m_wrapper->setGesamtnoteNW(LernbereichNW);
    m_wrapper->Ausfuehren();
    if (m_ersterLauf) {
        m_ersterLauf = false;
        for (TPlanspielZeile &z : m_zeilen) {
            const QString f = m_wrapper->PM2Fach(z.FachIntern);
            // A subject the wrapper does not map keeps Sortierung 0 and so ends up in front of the
            // ranked groups.
            if (f.isEmpty())
                continue;
            z.PM2Fach = f;
            z.PM2Fachgruppe = m_wrapper->PM2Fachgruppe(z.FachIntern);
            z.Sortierung = psRang(z.PM2Fachgruppe);
        }
        // Orders by group rank, then by the section's own order: "HF" rows with SortierungF 10 and
        // 20 come before an "NW" row with 5, because rank 1 precedes rank 2. Full ties keep the
        // order of the query.
        std::stable_sort(m_zeilen.begin(), m_zeilen.end(), [](const TPlanspielZeile &a, const TPlanspielZeile &b) {
            return a.Sortierung != b.Sortierung ? a.Sortierung < b.Sortierung : a.SortierungF < b.SortierungF;
        });
    }
    // the whole report, with the documentation when asked for
    return m_wrapper->PrognoseBerechnung().PrognoseErgebnis();
}

// Blanks around the input are dropped, so " 3 " is stored as "3", while "2+" and "7" are refused.
// It only stores the grade; the caller has to run Berechnen for a new result.
bool TPrognosePlanspiel::NoteSetzen(int zeile, const QString &note)
{
    if (zeile < 0 || zeile >= int(m_zeilen.size()))
        return false;
    const QString n = note.trimmed();
    if (!n.isEmpty() && (n.size() != 1 || n.at(0) < QLatin1Char('1') || n.at(0) > QLatin1Char('6')))
        return false;
    m_zeilen[size_t(zeile)].Note = n;
    return true;
}

// Looks at the level as read, not the current one, so a row switched from "G" to "E" can be
// switched back.
bool TPrognosePlanspiel::NiveauAenderbar(const TPlanspielZeile &z)
{
    return z.KursartOrig == QLatin1String("E") || z.KursartOrig == QLatin1String("G");
}

bool TPrognosePlanspiel::KursartSetzen(int zeile, const QString &kursart)
{
    if (zeile < 0 || zeile >= int(m_zeilen.size()))
        return false;
    TPlanspielZeile &z = m_zeilen[size_t(zeile)];
    if (!NiveauAenderbar(z) || (kursart != QLatin1String("E") && kursart != QLatin1String("G")))
        return false;
    z.Kursart = kursart;
    return true;
}

// Subject mapping and row order are left alone, because they do not depend on the edited values;
// the first-run flag stays false, so nothing is sorted again.
QString TPrognosePlanspiel::Rueckgaengig()
{
    for (TPlanspielZeile &z : m_zeilen) {
        z.Note = z.NoteOrig;
        z.Kursart = z.KursartOrig;
    }
    LernbereichGS = LernbereichGSOrig;
    LernbereichNW = LernbereichNWOrig;
    return Berechnen();
}

// Works in two passes: first the image tags are swapped for character entities, then the quoted
// colour names are rewritten in the result.
QString PrognoseAlsHtml(const QString &bericht)
{
    QString html = bericht;
    static const QList<QPair<QString, QString>> bilder{{QStringLiteral("check"), QStringLiteral("&#10004;")},
                                                       {QStringLiteral("delete"), QStringLiteral("&#10008;")},
                                                       {QStringLiteral("hand_up"), QStringLiteral("&#9650;")},
                                                       {QStringLiteral("hand_down"), QStringLiteral("&#9660;")},
                                                       {QStringLiteral("hint"), QString()}};
    // The tag must match exactly, including the quotes and the align attribute. The "check" image
    // becomes "&#10004; ", and "hint" leaves just a blank.
    for (const auto &[name, zeichen] : bilder)
        html.replace(QStringLiteral("<IMG src=\"%1\" align=\"middle\">").arg(name), zeichen + QLatin1Char(' '));
    // "clWhite" and the like are colour names of the report's first viewer
    static const QRegularExpression farbe(QStringLiteral("\"cl([A-Za-z]+)\""));
    QRegularExpressionMatchIterator it = farbe.globalMatch(html);
    QString aus;
    qsizetype pos = 0;
    // Copies the text between matches unchanged and turns "clWhite" into "white", quotes kept. The
    // text after the last match is added on return; without a match pos is still 0 and the whole
    // text goes through.
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        aus += html.mid(pos, m.capturedStart() - pos) + QLatin1Char('"') + m.captured(1).toLower() + QLatin1Char('"');
        pos = m.capturedEnd();
    }
    return aus + html.mid(pos);
}

// --- window

namespace {
// Column numbers of grdFaecher; they must follow the order of the header labels set in the
// constructor.
enum PsSpalte { psSpGruppe, psSpFach, psSpBez, psSpNiveau, psSpNote };
}

// Keeps a reference to p, so p has to outlive the dialog.
TFrmPrognosePlanspiel::TFrmPrognosePlanspiel(TPrognosePlanspiel &p, QWidget *parent) : QDialog(parent), m_p(p)
{
    setObjectName(QStringLiteral("TFrmPrognosePlanspiel"));
    setWindowTitle(QStringLiteral("Prognose-Berechnung für %1, %2, Klasse %3").arg(p.Nachname, p.Vorname, p.Klasse));
    auto *lay = new QVBoxLayout(this);
    auto *oben = new QHBoxLayout;
    // The index equals the grade: "3" is at 3 and the empty entry at 0.
    const QStringList noten{QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                            QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    cbNW = new QComboBox(this);
    cbNW->setObjectName(QStringLiteral("cbNW"));
    cbNW->addItems(noten);
    cbGS = new QComboBox(this);
    cbGS->setObjectName(QStringLiteral("cbGS"));
    cbGS->addItems(noten);
    oben->addWidget(new QLabel(QStringLiteral("Lernbereichnsote NW"), this));
    oben->addWidget(cbNW);
    oben->addWidget(new QLabel(QStringLiteral("Lernbereichnsote AL"), this));
    oben->addWidget(cbGS);
    btnBerechnen = new QPushButton(QStringLiteral("Prognose berechnen"), this);
    btnBerechnen->setObjectName(QStringLiteral("btnBerechnen"));
    btnRueckgaengig = new QPushButton(QStringLiteral("Änderungen rückgängig machen"), this);
    btnRueckgaengig->setObjectName(QStringLiteral("btnRueckgaengig"));
    oben->addWidget(btnBerechnen);
    oben->addWidget(btnRueckgaengig);
    oben->addStretch(1);
    lay->addLayout(oben);
    auto *teiler = new QSplitter(this);
    grdFaecher = new QTableWidget(0, 5, teiler);
    grdFaecher->setObjectName(QStringLiteral("grdFaecher"));
    grdFaecher->setHorizontalHeaderLabels({QStringLiteral("Gruppe"), QStringLiteral("Fach"),
                                           QStringLiteral("Bez. im Text"), QStringLiteral("Niveau"),
                                           QStringLiteral("Note")});
    grdFaecher->verticalHeader()->hide();
    auto *rechts = new QWidget(teiler);
    auto *rl = new QVBoxLayout(rechts);
    rl->setContentsMargins(0, 0, 0, 0);
    txtErgebnis = new QTextBrowser(rechts);
    txtErgebnis->setObjectName(QStringLiteral("txtErgebnis"));
    rl->addWidget(txtErgebnis, 1);
    chbxDoku = new QCheckBox(QStringLiteral("Ausführliche Dokumentation"), rechts);
    chbxDoku->setObjectName(QStringLiteral("chbxDoku"));
    // Matches the mode the TPrognosePlanspiel constructor switches on; set before the connect
    // below, so it does not start a run.
    chbxDoku->setChecked(true);
    rl->addWidget(chbxDoku);
    teiler->setStretchFactor(0, 2);
    teiler->setStretchFactor(1, 3);
    lay->addWidget(teiler, 1);
    auto *unten = new QHBoxLayout;
    unten->addStretch(1);
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    unten->addWidget(schliessen);
    lay->addLayout(unten);

    // Must come before PrognoseBerechnen, which copies the combo texts back into the model: boxes
    // still on the empty entry would wipe the loaded grades. Doing it before the connects also
    // keeps the handler quiet. A text not in the list gives -1, which max turns into the empty
    // entry.
    cbNW->setCurrentIndex(std::max(0, int(noten.indexOf(p.LernbereichNW))));
    cbGS->setCurrentIndex(std::max(0, int(noten.indexOf(p.LernbereichGS))));
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnBerechnen, &QPushButton::clicked, this, [this] { PrognoseBerechnen(); });
    connect(btnRueckgaengig, &QPushButton::clicked, this, [this] { Rueckgaengig(); });
    connect(chbxDoku, &QCheckBox::toggled, this, [this](bool an) {
        m_p.setFullDokuMode(an);
        PrognoseBerechnen();
    });
    const auto lernbereich = [this] {
        if (m_fuellen)
            return;
        m_p.LernbereichNW = cbNW->currentText();
        m_p.LernbereichGS = cbGS->currentText();
        // The report shown no longer fits the inputs, so it is removed until the next calculation.
        txtErgebnis->clear();
        btnRueckgaengig->setEnabled(true);
    };
    connect(cbNW, &QComboBox::currentIndexChanged, this, lernbereich);
    connect(cbGS, &QComboBox::currentIndexChanged, this, lernbereich);
    connect(grdFaecher, &QTableWidget::cellChanged, this, [this](int z, int s) { zelleGeaendert(z, s); });
    resize(1000, 600);
    PrognoseBerechnen();
    // Nothing has been changed yet, so there is nothing to undo; the edit handlers enable the
    // button.
    btnRueckgaengig->setEnabled(false);
}

// Rebuilds each cell from the model, with table row r showing vector element r; the edit handlers
// rely on this match. m_fuellen is set meanwhile because setItem emits cellChanged, which would
// otherwise be taken for user input.
void TFrmPrognosePlanspiel::TabelleZeigen()
{
    m_fuellen = true;
    const auto &zeilen = m_p.Zeilen();
    grdFaecher->setRowCount(int(zeilen.size()));
    for (int r = 0; r < int(zeilen.size()); ++r) {
        const TPlanspielZeile &z = zeilen[size_t(r)];
        const auto zelle = [&](int s, const QString &text, bool editierbar) {
            auto *item = new QTableWidgetItem(text);
            if (!editierbar) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
            grdFaecher->setItem(r, s, item);
            return item;
        };
        zelle(psSpGruppe, z.PM2Fachgruppe, false);
        QTableWidgetItem *fach = zelle(psSpFach, z.FachIntern, false);
        if (z.FachFarbe != 0) {
            // stored as a Windows colour number (blue in the high byte)
            const int c = z.FachFarbe;
            // For example 0xFF8000 gives red 0x00, green 0x80 and blue 0xFF.
            fach->setBackground(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
        zelle(psSpBez, z.PM2Fach, false);
        const bool niveau = TPrognosePlanspiel::NiveauAenderbar(z);
        QTableWidgetItem *kurs = zelle(psSpNiveau, z.Kursart == QLatin1String("E")   ? QStringLiteral("E-Ebene")
                                                 : z.Kursart == QLatin1String("G") ? QStringLiteral("G-Ebene")
                                                                                   : z.Kursart,
                                       false);
        // Grey marks rows whose level is fixed; the others get a combo box over the cell.
        if (!niveau)
            kurs->setBackground(QColor(0xE0, 0xE0, 0xE0));
        zelle(psSpNote, z.Note, true);
        if (niveau) {
            auto *cb = new QComboBox(grdFaecher);
            cb->addItems({QStringLiteral("G-Ebene"), QStringLiteral("E-Ebene")});
            // Set before the connect, so that filling the table does not count as a level change.
            cb->setCurrentIndex(z.Kursart == QLatin1String("E") ? 1 : 0);
            // The row number is captured by value. It stays right because the order is fixed after
            // the first run, which precedes the first fill.
            connect(cb, &QComboBox::currentIndexChanged, this, [this, r](int i) {
                if (m_p.KursartSetzen(r, i == 1 ? QStringLiteral("E") : QStringLiteral("G")))
                    btnRueckgaengig->setEnabled(true);
            });
            grdFaecher->setCellWidget(r, psSpNiveau, cb);
        } else {
            // Takes away a combo box that an earlier fill may have left in this row.
            grdFaecher->removeCellWidget(r, psSpNiveau);
        }
    }
    grdFaecher->resizeColumnsToContents();
    m_fuellen = false;
}

// Handles edits in the grade column; the other columns are read-only or have their own combo box.
// A refused entry such as "7" is replaced by the grade still stored in the model, and report and
// undo button stay as they were.
void TFrmPrognosePlanspiel::zelleGeaendert(int zeile, int spalte)
{
    if (m_fuellen || spalte != psSpNote)
        return;
    QTableWidgetItem *item = grdFaecher->item(zeile, spalte);
    if (!item)
        return;
    if (!m_p.NoteSetzen(zeile, item->text())) {
        // setText emits cellChanged again. Without the flag, putting the old grade back would pass
        // as a valid edit, clear the report and enable undo.
        m_fuellen = true;
        item->setText(m_p.Zeilen()[size_t(zeile)].Note);
        m_fuellen = false;
        return;
    }
    txtErgebnis->clear();
    btnRueckgaengig->setEnabled(true);
}

// The combo boxes are the source here and the model follows. The table is filled after the run,
// because the first run supplies the group and subject columns and the row order.
void TFrmPrognosePlanspiel::PrognoseBerechnen()
{
    txtErgebnis->clear();
    m_p.LernbereichNW = cbNW->currentText();
    m_p.LernbereichGS = cbGS->currentText();
    txtErgebnis->setHtml(PrognoseAlsHtml(m_p.Berechnen()));
    TabelleZeigen();
}

// Goes the other way round from PrognoseBerechnen: the model is reset and calculated first, then
// the boxes and the table follow it.
void TFrmPrognosePlanspiel::Rueckgaengig()
{
    const QString text = m_p.Rueckgaengig();
    // The combo handler writes both boxes into the model at once. Without the flag, resetting cbNW
    // would store the tried text still in cbGS over the restored LernbereichGS, and the next line
    // would then read that back.
    m_fuellen = true;
    const QStringList noten{QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                            QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    cbNW->setCurrentIndex(std::max(0, int(noten.indexOf(m_p.LernbereichNW))));
    cbGS->setCurrentIndex(std::max(0, int(noten.indexOf(m_p.LernbereichGS))));
    m_fuellen = false;
    txtErgebnis->setHtml(PrognoseAlsHtml(text));
    TabelleZeigen();
    btnRueckgaengig->setEnabled(false);
}
