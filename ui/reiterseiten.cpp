/*
 * Keeps an ordered record of a tab widget's pages, so that a page can leave the tab bar and later
 * return to its place. setSichtbar saves a tab's properties before removing it and restores them
 * when it comes back. setText and setAktiv write to the record as well as to the tab, so a change
 * made while the page is out is not lost.
 */
#include "ui/reiterseiten.h"

#include <QTabWidget>

TReiterSeiten *TReiterSeiten::von(QTabWidget *tabs)
{
    if (!tabs)
        return nullptr;
    // The object is a direct child of its tab widget: that lets it be found again here and deletes
    // it together with the widget.
    if (auto *da = tabs->findChild<TReiterSeiten *>(QString(), Qt::FindDirectChildrenOnly))
        return da;
    return new TReiterSeiten(tabs);
}

TReiterSeiten::TReiterSeiten(QTabWidget *tabs) : QObject(tabs), m_tabs(tabs)
{
    QList<QWidget *> versteckt;
    for (int i = 0; i < tabs->count(); ++i) {
        m_seiten.append({tabs->widget(i), tabs->tabText(i), tabs->tabIcon(i), tabs->tabToolTip(i),
                         tabs->isTabEnabled(i)});
        if (!tabs->isTabVisible(i))
            versteckt.append(tabs->widget(i));
    }
    // Taking a page out shifts the indexes behind it, so the hidden pages are gathered first and
    // removed only after the loop.
    for (QWidget *w : versteckt)
        setSichtbar(w, false);
}

TReiterSeiten::Seite *TReiterSeiten::suchen(const QWidget *seite)
{
    for (Seite &s : m_seiten)
        if (s.widget == seite)
            return &s;
    return nullptr;
}

const TReiterSeiten::Seite *TReiterSeiten::suchen(const QWidget *seite) const
{
    return const_cast<TReiterSeiten *>(this)->suchen(seite);
}

QList<QWidget *> TReiterSeiten::seiten() const
{
    QList<QWidget *> r;
    // The QPointer of a page deleted elsewhere is null; such records are skipped.
    for (const Seite &s : m_seiten)
        if (s.widget)
            r.append(s.widget);
    for (int i = 0; i < m_tabs->count(); ++i)
        if (!r.contains(m_tabs->widget(i)))
            r.append(m_tabs->widget(i));
    return r;
}

bool TReiterSeiten::enthaelt(const QWidget *seite) const
{
    return seite && (suchen(seite) || m_tabs->indexOf(const_cast<QWidget *>(seite)) >= 0);
}

bool TReiterSeiten::sichtbar(const QWidget *seite) const
{
    const int i = m_tabs->indexOf(const_cast<QWidget *>(seite));
    return i >= 0 && m_tabs->isTabVisible(i);
}

void TReiterSeiten::setSichtbar(QWidget *seite, bool sichtbar)
{
    Seite *s = suchen(seite);
    if (!s) {
        // a page added after the first use: Qt's own visibility
        const int i = m_tabs->indexOf(seite);
        if (i >= 0)
            m_tabs->setTabVisible(i, sichtbar);
        return;
    }
    const int jetzt = m_tabs->indexOf(seite);
    if (!sichtbar && jetzt >= 0) {
        s->text = m_tabs->tabText(jetzt);
        s->icon = m_tabs->tabIcon(jetzt);
        s->tip = m_tabs->tabToolTip(jetzt);
        s->aktiv = m_tabs->isTabEnabled(jetzt);
        m_tabs->removeTab(jetzt);
        seite->hide();
    } else if (sichtbar && jetzt < 0) {
        // The place is the number of earlier recorded pages that are in the bar now. With A, B, C,
        // D recorded and B and C out, C returns at 1, right behind A; B then also returns at 1 and
        // pushes C to 2.
        int stelle = 0;
        for (const Seite &v : std::as_const(m_seiten)) {
            if (v.widget == seite)
                break;
            if (v.widget && m_tabs->indexOf(v.widget) >= 0)
                ++stelle;
        }
        const int i = m_tabs->insertTab(stelle, seite, s->icon, s->text);
        m_tabs->setTabToolTip(i, s->tip);
        m_tabs->setTabEnabled(i, s->aktiv);
    } else if (jetzt >= 0) {
        // Reached only for showing a page that is still in the bar; it brings back a tab hidden
        // through Qt directly.
        m_tabs->setTabVisible(jetzt, sichtbar);
    }
}

void TReiterSeiten::setText(QWidget *seite, const QString &text)
{
    if (Seite *s = suchen(seite))
        s->text = text;
    const int i = m_tabs->indexOf(seite);
    if (i >= 0)
        m_tabs->setTabText(i, text);
}

void TReiterSeiten::setAktiv(QWidget *seite, bool aktiv)
{
    if (Seite *s = suchen(seite))
        s->aktiv = aktiv;
    const int i = m_tabs->indexOf(seite);
    if (i >= 0)
        m_tabs->setTabEnabled(i, aktiv);
}
