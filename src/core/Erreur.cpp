/*
 * Turns the exception being handled into text, then folds it into a new EErreur. That error keeps
 * the inner error's detail lines and merges its "Func: " and "Class: " lines with the caller's
 * location and class, each name only once.
 */
#include "core/Erreur.h"

#include <QStringList>

QString MessageErreurCourante() {
    const std::exception_ptr courante = std::current_exception();
    if (!courante)
        return QString();
    try {
        // Rethrowing the captured exception lets each catch clause select by type: EErreur gives
        // its own message, a standard exception gives what() read as UTF-8, and anything else
        // gives a fixed text.
        std::rethrow_exception(courante);
    } catch (const EErreur& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erreur inconnue");
    }
}

namespace {
// The comparison ignores case, so "Foo" is not added after "foo"; empty names are never kept.
void ajouterUnique(QStringList& liste, const QString& valeur) {
    if (valeur.isEmpty())
        return;
    for (const QString& v : liste)
        if (v.compare(valeur, Qt::CaseInsensitive) == 0)
            return;
    liste.append(valeur);
}
} // namespace

void RaiseErreur(const QString& message, const QString& emplacement, const QString& classe) {
    QStringList details, emplacements, classes;
    const QString interne = MessageErreurCourante();
    const QLatin1String func("Func: "), cls("Class: ");
    // The inner text is split on CRLF, the separator RaiseErreur itself writes, so a nested
    // failure's location and class lines are found again; blank lines are dropped.
    for (const QString& ligne : interne.split(QStringLiteral("\r\n"))) {
        const QString t = ligne.trimmed();
        if (t.isEmpty())
            continue;
        if (ligne.startsWith(func))
            for (const QString& e : ligne.mid(func.size()).trimmed().split(QLatin1Char(',')))
                ajouterUnique(emplacements, e.trimmed());
        else if (ligne.startsWith(cls))
            for (const QString& c : ligne.mid(cls.size()).split(QLatin1Char(',')))
                ajouterUnique(classes, c.trimmed());
        else
            details.append(ligne);
    }
    ajouterUnique(emplacements, emplacement.trimmed());
    ajouterUnique(classes, classe);

    QString texte = message + QStringLiteral("\r\n");
    if (!details.isEmpty())
        texte += details.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (!emplacements.isEmpty())
        texte += func + emplacements.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    if (!classes.isEmpty())
        texte += cls + classes.join(QLatin1Char(','));
    throw EErreur(texte);
}
