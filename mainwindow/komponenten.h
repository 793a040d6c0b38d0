#pragma once

// Components of a window by name, remembered: a mode switch and the pane messages look the same
// few up again and again, and each search walks the whole tree of the main window.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class TKomponenten
{
public:
    // The widget of that name below `fenster`; one that went, was renamed or left the window is
    // searched anew, and a name not found is searched again next time (pages built later).
    QWidget *finden(QWidget *fenster, const char *name)
    {
        if (!fenster)
            return nullptr;
        const QString n = QString::fromLatin1(name);
        QPointer<QWidget> &gemerkt = m_gemerkt[n];
        if (gemerkt && gemerkt->objectName() == n && fenster->isAncestorOf(gemerkt))
            return gemerkt;
        gemerkt = fenster->findChild<QWidget *>(n);
        return gemerkt;
    }
    void vergessen() { m_gemerkt.clear(); }

private:
    QHash<QString, QPointer<QWidget>> m_gemerkt;
};
