/*
 * Shows the remark texts of the current term in two sets of memos, one for the primary level and
 * one for the rest, and writes them back. A table ties every memo to its field, and the field name
 * travels on the widget as a property, so loading and saving find their data set by the same
 * lookup. Zeigen chooses the visible set, sets the write protection and then loads the texts.
 * Saving has no button: the event filter starts it when a memo loses the focus. A second small
 * type places this page in a tab of the term tabs.
 */
#include "mainwindow/card/bemerkungenseite.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "mainwindow/card/abschnittwechsel.h"
#include "mainwindow/schuelerkartei.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// One row per memo. primar decides the panel, and labelName stays null where the label needs no
// object name. Both sets may name the same field, as ASV does, but the memo names must differ
// because Memo searches by them.
struct TMemoDef
{
    const char *name, *feld, *label, *labelName;
    bool primar;
};

// ZeugnisBem lies on the term row, the others on the term's remark row
const TMemoDef kMemos[] = {
    {"mmoZeugnisBemAktHJPr", "ZeugnisBem", "Zeugnisbemerkung", nullptr, true},
    {"mmoArbSozAktHJPr", "ASV", "Arbeits- und Sozialverhalten", nullptr, true},
    {"mmoLernFOrtAktHJPr", "LELS", "Lernentwicklung", nullptr, true},
    {"mmoAUEAktHjPr", "AUE", "Außerunterrichtliches Engagement", nullptr, true},
    {"mmoEmpfFOrtsAktHJPr", "ESF", "Empfehlung zur Schullaufbahn", nullptr, true},
    {"mmoPrBemFSP", "BemerkungFSP", "Bemerkung Förderschwerpunkt", "lblPrBemFSP", true},
    {"mmoPrBemVersetzung", "BemerkungVersetzung", "Bemerkung Versetzung", "lblPrBemVersetzung", true},
    {"mmoZeugnisBemAktHJSISII", "ZeugnisBem", "Zeugnisbemerkung", nullptr, false},
    {"mmoArbSozAktHJSISII", "ASV", "Arbeits- und Sozialverhalten", nullptr, false},
    {"mmoSISIILELS", "LELS", "Lernentwicklung", nullptr, false},
    {"mmoAUEAktHJSISII", "AUE", "Außerunterrichtliches Engagement", nullptr, false},
    {"mmoSISIIBemFSP", "BemerkungFSP", "Bemerkung Förderschwerpunkt", nullptr, false},
    {"mmoSISIIBemVersetzung", "BemerkungVersetzung", "Bemerkung Versetzung", nullptr, false},
};

// The memos whose read-only state the term page's rules set by the term (see the term adaptation).
bool bsRegelMemo(const QString &name)
{
    return name == QLatin1String("mmoEmpfFOrtsAktHJPr") || name == QLatin1String("mmoPrBemFSP") ||
           name == QLatin1String("mmoSISIIBemFSP") || name == QLatin1String("mmoPrBemVersetzung");
}

db::Dataset *bsQuelle(const QString &feld)
{
    // Null stands for a missing as well as a closed data set. The field ZeugnisBem leads to the
    // term rows, while LELS, for example, leads to the remark rows.
    if (!DM2)
        return nullptr;
    db::Dataset *d = feld == QLatin1String("ZeugnisBem")
                         ? static_cast<db::Dataset *>(DM2->qrySchuelerLernabschnitte)
                         : DM2->qrySchuelerLeistungsBem;
    return d && d->isActive() ? d : nullptr;
}

} // namespace

TBemerkungenSeite::TBemerkungenSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlBemerkungen"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    // the memos scroll rather than stretch the window
    auto *rollen = new QScrollArea(this);
    // Lets the inner widget follow the width of the scroll area; otherwise it would keep its own
    // size.
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    auto *innen = new QWidget(rollen);
    auto *innenLay = new QVBoxLayout(innen);
    innenLay->setContentsMargins(0, 0, 0, 0);
    rollen->setWidget(innen);
    m_pr = new QWidget(innen);
    m_pr->setObjectName(QStringLiteral("gbBemAktHJPr"));
    m_sek = new QWidget(innen);
    m_sek->setObjectName(QStringLiteral("gbBemAbschlussAktHJSISII"));
    auto *fPr = new QFormLayout(m_pr);
    auto *fSek = new QFormLayout(m_sek);
    for (QFormLayout *f : {fPr, fSek})
        f->setContentsMargins(0, 0, 0, 0);
    for (const TMemoDef &d : kMemos) {
        QWidget *panel = d.primar ? m_pr : m_sek;
        auto *memo = new QPlainTextEdit(panel);
        memo->setObjectName(QString::fromLatin1(d.name));
        memo->setProperty("feld", QString::fromLatin1(d.feld));
        memo->setMinimumHeight(48);
        // Without this filter the page would not see the memo lose the focus, and typed text would
        // not be saved.
        memo->installEventFilter(this);
        auto *label = new QLabel(d.label, panel);
        if (d.labelName)
            label->setObjectName(QString::fromLatin1(d.labelName));
        (d.primar ? fPr : fSek)->addRow(label, memo);
    }
    innenLay->addWidget(m_pr, 1);
    innenLay->addWidget(m_sek, 1);
    lay->addWidget(rollen, 1);
}

void TBemerkungenSeite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
}

QPlainTextEdit *TBemerkungenSeite::Memo(const char *name) const
{
    // Gives null for an unknown name, which MemoSpeichern accepts and answers with false.
    return findChild<QPlainTextEdit *>(QString::fromLatin1(name));
}

bool TBemerkungenSeite::schreibbar() const
{
    // The card is tested first because the term checks dereference it. Even an editable term is
    // refused when its state is Gesperrt.
    if (!m_kartei || !AktSchueler || !AktAbschnittBearbeitbar(*m_kartei))
        return false;
    return !AktAbschnittZustand(*m_kartei).Gesperrt;
}

void TBemerkungenSeite::Zeigen()
{
    // Without a current student this is false, so the secondary set is shown.
    const bool primar = AktSchueler && AktSchueler->SekStufe() == QLatin1String("Pr");
    m_pr->setVisible(primar);
    m_sek->setVisible(!primar);
    const bool schreiben = schreibbar();
    // A page that is not writable locks all memos. A writable page releases only the memos outside
    // the rule list; a rule memo keeps the state it has, so this loop never unlocks one that the
    // term rules closed.
    for (QPlainTextEdit *memo : findChildren<QPlainTextEdit *>())
        if (!schreiben || !bsRegelMemo(memo->objectName()))
            memo->setReadOnly(!schreiben);
    anzeigen();
}

void TBemerkungenSeite::anzeigen()
{
    for (QPlainTextEdit *memo : findChildren<QPlainTextEdit *>()) {
        // The memo being typed in is left alone, so a reload does not overwrite unsaved text.
        if (memo->hasFocus())
            continue;
        const QString feld = memo->property("feld").toString();
        db::Dataset *d = bsQuelle(feld);
        // With no row or no such field the memo is emptied, so the text of the term shown before
        // does not remain.
        const db::Field *f = d && !d->isEmpty() ? d->findField(feld) : nullptr;
        memo->setPlainText(f ? f->asString() : QString());
    }
}

bool TBemerkungenSeite::MemoSpeichern(QPlainTextEdit *memo)
{
    if (!memo)
        return false;
    const QString feld = memo->property("feld").toString();
    db::Dataset *d = bsQuelle(feld);
    // the term row must be there; the remark row is made on the first text
    if (!d || !DM2->qrySchuelerLernabschnitte->isActive() || DM2->qrySchuelerLernabschnitte->isEmpty())
        return false;
    // A remark row that does not exist yet counts as empty text. Leaving a blank memo therefore
    // creates no row, while the first typed word does.
    const db::Field *alt = !d->isEmpty() ? d->findField(feld) : nullptr;
    const QString text = memo->toPlainText();
    if ((alt ? alt->asString() : QString()) == text)
        return false;
    // Changed text that may not be written is replaced by the stored text, without a message.
    if (memo->isReadOnly() || !schreibbar()) {
        anzeigen();
        return false;
    }
    const bool ok = [&] {
        // In Browse state a row is appended or opened for editing. An edit already under way is
        // joined, and its other changes are posted together with this text.
        if (d->state() == db::DatasetState::Browse && !(d->isEmpty() ? d->append() : d->edit()))
            return false;
        db::Field *f = d->findField(feld);
        if (!f)
            return false;
        // An emptied memo is stored as null, not as an empty string.
        f->setValue(text.isEmpty() ? QVariant() : QVariant(text));
        return d->post();
    }();
    // A missing field, for example, fails after the row was opened and may leave no error text,
    // hence the general message. The cancel then closes the edit, and the reload puts the stored
    // text back in place of the typed one.
    if (!ok) {
        ui::MessageDialog(d->lastError().isEmpty()
                              ? QStringLiteral("Die Bemerkung konnte nicht gespeichert werden.")
                              : d->lastError(),
                          ui::mtError, ui::mbOK);
        if (d->state() != db::DatasetState::Browse)
            d->cancel();
        anzeigen();
    }
    return ok;
}

bool TBemerkungenSeite::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the memo handles the event itself, and the event is passed on whether
    // or not something was saved.
    if (event->type() == QEvent::FocusOut)
        if (auto *memo = qobject_cast<QPlainTextEdit *>(watched))
            MemoSpeichern(memo);
    return TKarteiSeitenInhalt::eventFilter(watched, event);
}

TBemerkungenTab::TBemerkungenTab(QWidget *seite) : TKarteiSeitenInhalt(seite)
{
    setObjectName(QStringLiteral("pnlBemerkungenTab"));
    setFixedHeight(0);
    // The term tabs must already exist on the page when this is constructed; otherwise no tab is
    // added.
    auto *pgLD = seite->findChild<QTabWidget *>(QStringLiteral("pgLD"));
    if (!pgLD)
        return;
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tsLD_Bemerkungen"));
    auto *lay = new QVBoxLayout(tab);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new TBemerkungenSeite(tab));
    // The new tab goes directly behind tsLD_Faecher: found at index 2, it gives position 3. If it
    // is not found, the position stays 0 and the remarks come first.
    int nach = 0;
    for (int i = 0; i < pgLD->count(); ++i)
        if (pgLD->widget(i)->objectName() == QLatin1String("tsLD_Faecher"))
            nach = i + 1;
    pgLD->insertTab(nach, tab, QStringLiteral("Bemerkungen"));
}

} // namespace mainwindow

// Registers the tab type, not the remarks page, which its constructor creates.
TESSIL_KARTEI_SEITE("tsAktHJ", 25, mainwindow::TBemerkungenTab);
