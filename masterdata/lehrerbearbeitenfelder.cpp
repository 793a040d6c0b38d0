#include "masterdata/lehrerbearbeitenfelder.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <utility>

#include "core/datamodule/dm1.h"
#include "core/datamodule/wechselarbeit.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "ui/combowerte.h"
#include "ui/datumfeld.h"
#include "ui/msgdialog.h"

namespace {

const char *const kFelderZeigen = "Felder"; // held during a student change

class TReturnTaste : public QObject
{
public:
    TReturnTaste(QLineEdit *e, std::function<void()> aktion) : QObject(e), m_e(e), m_aktion(std::move(aktion))
    {
    }
    bool eventFilter(QObject *o, QEvent *ev) override
    {
        if (o == m_e && ev->type() == QEvent::KeyPress && !m_e->hasAcceptableInput()) {
            const int k = static_cast<QKeyEvent *>(ev)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter)
                m_aktion();
        }
        return false;
    }

private:
    QLineEdit *m_e;
    std::function<void()> m_aktion;
};

} // namespace

TFeldBinder::TFeldBinder(db::DataSource *quelle, QObject *parent) : QObject(parent), m_quelle(quelle)
{
    if (quelle) {
        // A field's own change shows at once; a data set read anew waits for the end of a student change.
        connect(quelle, &db::DataSource::dataChanged, this, [this](db::Field *f) { folgen(f != nullptr); });
        // a data set that opens tells both; the state alone changes nothing already shown
        connect(quelle, &db::DataSource::stateChanged, this, [this] {
            if (!m_gezeigt || *m_gezeigt != stand())
                folgen(false);
        });
    }
}

TFeldBinder::~TFeldBinder() = default;

db::Field *TFeldBinder::feld(const QString &name) const
{
    db::Dataset *d = m_quelle ? m_quelle->dataset() : nullptr;
    return d && d->isActive() && !d->isEmpty() ? d->findField(name) : nullptr;
}

void TFeldBinder::eingabeAbweisen(QLineEdit *e, const QString &meldung)
{
    // The typed text stays for correcting; nothing was written.
    e->setModified(true);
    ui::MessageDlg(meldung, ui::mtError, ui::mbOK);
}

bool TFeldBinder::schreiben(const QString &name, const QVariant &wert, QString *fehler)
{
    if (m_lesend)
        return false;
    db::Dataset *d = m_quelle ? m_quelle->dataset() : nullptr;
    db::Field *f = feld(name);
    if (!d || !f)
        return false;
    if (d->state() == db::DatasetState::Browse) {
        if (d->isReadOnly() || !d->edit()) {
            anzeigen();
            return false;
        }
    }
    if (!f->setValue(wert)) {
        if (fehler)
            *fehler = d->lastError();
        anzeigen();
        return false;
    }
    return true;
}

void TFeldBinder::zustand(Bindung &b)
{
    db::Dataset *d = m_quelle ? m_quelle->dataset() : nullptr;
    const bool aus = b.fest || b.readOnly || !d || d->isReadOnly() || !feld(b.feld);
    // set only where it changes: a card page shows its fields afresh for every student
    if (auto *e = qobject_cast<QLineEdit *>(b.w)) {
        if (e->isReadOnly() != aus)
            e->setReadOnly(aus);
    } else if (b.w && b.w->testAttribute(Qt::WA_ForceDisabled) != aus) {
        b.w->setEnabled(!aus);
    }
}

// Messages about a field name it as the form's caption does ("Haus-Nr.").
void TFeldBinder::beschriften(const Bindung &b)
{
    db::Field *f = feld(b.feld);
    if (!f || f->displayLabel() != f->fieldName())
        return;
    const auto nehmen = [f](const QLabel *label) {
        QString text = label->text().remove(QLatin1Char('&')).trimmed();
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        if (!text.isEmpty())
            f->setDisplayLabel(text);
    };
    for (QWidget *w = b.w; w && w->parentWidget(); w = w->parentWidget()) {
        if (auto *form = qobject_cast<QFormLayout *>(w->parentWidget()->layout())) {
            if (auto *label = qobject_cast<QLabel *>(form->labelForField(w)))
                nehmen(label);
            return;
        }
        // A grid names the control by the label left of it.
        if (auto *grid = qobject_cast<QGridLayout *>(w->parentWidget()->layout())) {
            const int i = grid->indexOf(w);
            int zeile = 0, spalte = 0, zeilen = 0, spalten = 0;
            if (i >= 0) {
                grid->getItemPosition(i, &zeile, &spalte, &zeilen, &spalten);
                QLayoutItem *links = spalte > 0 ? grid->itemAtPosition(zeile, spalte - 1) : nullptr;
                if (auto *label = links ? qobject_cast<QLabel *>(links->widget()) : nullptr)
                    nehmen(label);
                return;
            }
        }
        // A row of its own names the control by the label just before it.
        if (auto *reihe = qobject_cast<QBoxLayout *>(w->parentWidget()->layout())) {
            const int i = reihe->indexOf(w);
            if (auto *label = i > 0 ? qobject_cast<QLabel *>(reihe->itemAt(i - 1)->widget()) : nullptr) {
                nehmen(label);
                return;
            }
        }
        if (w != b.w)
            return; // the control itself or its row's box only
    }
}

TFeldBinder::Stand TFeldBinder::stand() const
{
    const db::Dataset *d = m_quelle ? m_quelle->dataset() : nullptr;
    if (!d)
        return {};
    return {d, d->isActive(), int(d->state()), d->isReadOnly(), d->currentRow()};
}

void TFeldBinder::folgen(bool feld)
{
    const db::Dataset *d = m_quelle ? m_quelle->dataset() : nullptr;
    if (!m_stehenLassen || !d || (d->isActive() && !m_aufgeschoben)) {
        // A student change reads its data sets first: the fields show once, the record it ends on.
        if (feld)
            anzeigen();
        else
            TWechselArbeit::tun(this, kFelderZeigen, [this] { anzeigen(); });
        return;
    }
    if (std::exchange(m_aufgeschoben, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_aufgeschoben)
                anzeigen();
        },
        Qt::QueuedConnection);
}

void TFeldBinder::anzeigen()
{
    TWechselArbeit::erledigt(this, kFelderZeigen);
    m_aufgeschoben = false;
    m_lesend = true;
    for (Bindung &b : m_bindungen) {
        if (!b.w)
            continue;
        beschriften(b);
        b.lesen();
        zustand(b);
    }
    m_lesend = false;
    m_gezeigt = stand();
    emit angezeigt();
}

QLineEdit *TFeldBinder::text(const QString &name, QWidget *parent)
{
    return binden(new QLineEdit(parent), name);
}

QLineEdit *TFeldBinder::datum(const QString &name, QWidget *parent)
{
    return binden(new TDatumFeld(parent), name);
}

QLineEdit *TFeldBinder::binden(QLineEdit *e, const QString &name)
{
    e->setObjectName(QStringLiteral("edt") + name);
    Bindung b{name, e, false, {}};
    b.lesen = [this, e, name] {
        db::Field *f = feld(name);
        // at most what the column takes
        const int laenge = f && f->dataType() == db::FieldType::String && f->size() > 0 ? f->size() : 32767;
        // numbers in the query's display format ("19,50" for "0.00")
        const QString text = f ? TDMQuery::displayText(*f) : QString();
        // the same text stands as it is, unless typing or the cursor would be reset by setting it
        if (e->text() != text || e->isModified() || e->hasFocus() || e->maxLength() != laenge) {
            e->setText(text);
            e->setMaxLength(laenge);
        }
    };
    const auto uebernehmen = [this, e, name] {
        if (!e->isModified() || e->isReadOnly())
            return;
        e->setModified(false);
        db::Field *f = feld(name);
        if (!f)
            return;
        // the field reads dates and numbers the German way and names itself when it refuses
        const QVariant wert = e->text().isEmpty() ? QVariant() : QVariant(e->text());
        QString fehler;
        const QString getippt = e->text();
        if (!schreiben(name, wert, &fehler) && !fehler.isEmpty()) {
            e->setText(getippt);
            eingabeAbweisen(e, fehler);
        }
    };
    connect(e, &QLineEdit::editingFinished, this, uebernehmen);
    // Return on a text the validator holds unfinished ("31.02.2026") gives no editingFinished:
    // it is taken all the same, so that the field says what is wrong.
    if (e->validator())
        e->installEventFilter(new TReturnTaste(e, uebernehmen));
    m_bindungen.append(b);
    return e;
}

QCheckBox *TFeldBinder::check(const QString &name, const QString &caption, QWidget *parent,
                              const QVariant &an, const QVariant &aus)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QStringLiteral("cbx") + name);
    Bindung b{name, c, false, {}};
    b.lesen = [this, c, name, an] {
        db::Field *f = feld(name);
        c->setChecked(f && f->asString() == an.toString());
    };
    connect(c, &QCheckBox::toggled, this, [this, name, an, aus](bool on) { schreiben(name, on ? an : aus); });
    m_bindungen.append(b);
    return c;
}

QComboBox *TFeldBinder::auswahl(const QString &name, const Werte &werte, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("cbo") + name);
    for (const auto &[gespeichert, gezeigt] : werte)
        c->addItem(gezeigt, gespeichert);
    Bindung b{name, c, false, {}};
    b.lesen = [this, c, name] {
        db::Field *f = feld(name);
        const QString wert = f ? f->asString() : QString();
        int i = ui::findeWert(c, wert);
        // A stored value outside the list is shown as it stands rather than as nothing.
        if (i < 0 && !wert.isEmpty()) {
            c->addItem(wert, wert);
            i = c->count() - 1;
        }
        if (const int neu = f ? i : -1; c->currentIndex() != neu)
            c->setCurrentIndex(neu);
    };
    connect(c, &QComboBox::activated, this, [this, c, name](int i) {
        const QString v = c->itemData(i).toString();
        schreiben(name, v.isEmpty() ? QVariant() : QVariant(v));
    });
    m_bindungen.append(b);
    return c;
}

TFeldBinder::Werte TFeldBinder::werteAus(db::Dataset *daten, const QString &schluessel,
                                         const QString &anzeige)
{
    Werte out;
    if (!daten || !daten->isActive())
        return out;
    db::Field *k = daten->findField(schluessel);
    db::Field *a = daten->findField(anzeige);
    if (!k || !a)
        return out;
    const int row = daten->recNo();
    daten->disableControls();
    for (daten->first(); !daten->eof(); daten->next())
        out.append({k->asString(), a->asString()});
    daten->setRecNo(row);
    daten->enableControls();
    return out;
}

QComboBox *TFeldBinder::liste(const QString &name, db::Dataset *daten, const QString &schluessel,
                              const QString &anzeige, QWidget *parent, const QString &leerText)
{
    Werte werte;
    if (!leerText.isNull())
        werte.append({QString(), leerText});
    werte += werteAus(daten, schluessel, anzeige);
    return auswahl(name, werte, parent);
}

QWidget *TFeldBinder::control(const QString &name) const
{
    for (const Bindung &b : m_bindungen)
        if (b.feld.compare(name, Qt::CaseInsensitive) == 0)
            return b.w;
    return nullptr;
}

db::DataSource *TFeldBinder::quelle() const
{
    return m_quelle;
}

QStringList TFeldBinder::felder() const
{
    QStringList out;
    for (const Bindung &b : m_bindungen)
        out << b.feld;
    return out;
}

void TFeldBinder::setReadOnly(bool on)
{
    for (Bindung &b : m_bindungen)
        b.readOnly = on;
    anzeigen();
}

void TFeldBinder::setReadOnly(const QString &name, bool on)
{
    for (Bindung &b : m_bindungen)
        if (b.feld.compare(name, Qt::CaseInsensitive) == 0)
            b.readOnly = on;
    anzeigen();
}

void TFeldBinder::nurAnzeige(QWidget *w)
{
    for (Bindung &b : m_bindungen)
        if (b.w == w)
            b.fest = true;
    anzeigen();
}
