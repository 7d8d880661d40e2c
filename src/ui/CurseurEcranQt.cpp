#include "ui/CurseurEcranQt.h"

#include <QCursor>
#include <QGuiApplication>

int TCurseurEcranQt::Lire() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? int(c->shape()) : Aucun;
}

// Only the override set by AttenteSql is ever taken away: the callers' own overrides stay.
void TCurseurEcranQt::Definir(int curseur) {
    if (Lire() == curseur)
        return;
    if (curseur == Aucun)
        QGuiApplication::restoreOverrideCursor();
    else
        QGuiApplication::changeOverrideCursor(QCursor(Qt::CursorShape(curseur)));
}

void TCurseurEcranQt::AttenteSql() {
    const QCursor attente(Qt::WaitCursor);
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(attente);
    else
        QGuiApplication::setOverrideCursor(attente);
}
