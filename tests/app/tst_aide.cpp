// The help that ships with the program: every context number a screen or dialog can ask for
// opens its own page with the screen's picture, every link and picture of every page exists,
// the index lists the screens by the navigation bar's groups, and no page speaks of how the
// program is built.

#include "app/Main.h"
#include "app/Navigation.h"
#include "platform/AideHtml.h"
#include "ui/PasswordDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QString kDossier = QStringLiteral(TAVADMIN_DOSSIER_AIDE);

QString lire(const QString& fichier) {
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QStringList pagesDuDossier() {
    return QDir(kDossier).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

// The targets of the page's href and src attributes, without their #fragment.
QStringList cibles(const QString& texte) {
    static const QRegularExpression attribut(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    QStringList liste;
    for (const QRegularExpressionMatch& m : attribut.globalMatch(texte))
        liste.append(m.captured(1).section(QLatin1Char('#'), 0, 0));
    return liste;
}

// Context number, what asks for it.
QList<QPair<int, QString>> contextesDemandes() {
    QList<QPair<int, QString>> liste{{1, QStringLiteral("fenêtre principale sans page")},
                                     {kContexteAideLogin, QStringLiteral("identification")}};
    for (const TEntreeNavigation& e : TableNavigation())
        liste.append({e.aide, e.libelle + QStringLiteral(" (") + e.classe + QLatin1Char(')')});
    return liste;
}

} // namespace

class TestAide : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contextes_data();
    void contextes();
    void contextesDistincts();
    void liens_data();
    void liens();
    void sommaire();
    void motsDuProgramme_data();
    void motsDuProgramme();
};

void TestAide::contextes_data() {
    QTest::addColumn<int>("contexte");
    for (const auto& [contexte, qui] : contextesDemandes())
        QTest::addRow("%d %s", contexte, qPrintable(qui)) << contexte;
}

// F1 opens the context's own page (not the index), which shows the screen's picture.
void TestAide::contextes() {
    QFETCH(int, contexte);
    QVERIFY(contexte > 0);
    const QString page = QStringLiteral("%1.html").arg(contexte);
    QCOMPARE(TAideHtml(kDossier).page(contexte), kDossier + QLatin1Char('/') + page);
    const QString image = QStringLiteral("images/%1.png").arg(contexte);
    QVERIFY2(cibles(lire(kDossier + QLatin1Char('/') + page)).contains(image), qPrintable(page));
    QVERIFY2(QFileInfo(kDossier + QLatin1Char('/') + image).isFile(), qPrintable(image));
}

// Two screens never share a page: each page describes one screen.
void TestAide::contextesDistincts() {
    QSet<int> vus;
    for (const auto& [contexte, qui] : contextesDemandes()) {
        QVERIFY2(!vus.contains(contexte), qPrintable(qui));
        vus.insert(contexte);
    }
}

void TestAide::liens_data() {
    QTest::addColumn<QString>("page");
    for (const QString& page : pagesDuDossier())
        QTest::newRow(qPrintable(page)) << page;
}

// A French page with a title, back to the index, whose links and pictures all exist in the folder.
void TestAide::liens() {
    QFETCH(QString, page);
    const QString texte = lire(kDossier + QLatin1Char('/') + page);
    QVERIFY(texte.startsWith(QLatin1String("<!DOCTYPE html>\n<html lang=\"fr\">")));
    QVERIFY(texte.contains(QLatin1String("<meta charset=\"utf-8\">")));
    QVERIFY(texte.contains(QStringLiteral(" – TavAdmin</title>")));
    QVERIFY(texte.trimmed().endsWith(QLatin1String("</html>")));
    if (page != QLatin1String("index.html"))
        QVERIFY(texte.contains(QLatin1String("href=\"index.html\"")));
    for (const QString& cible : cibles(texte)) {
        if (cible.isEmpty())
            continue;
        QVERIFY2(!cible.contains(QLatin1String("://")) && !cible.startsWith(QLatin1Char('/')),
                 qPrintable(cible));
        QVERIFY2(QFileInfo(kDossier + QLatin1Char('/') + cible).isFile(), qPrintable(cible));
    }
}

// Under each group's heading, in the bar's order, a link to the page of each of its buttons;
// and every page of the folder is reachable from the index.
void TestAide::sommaire() {
    const QString index = lire(kDossier + QStringLiteral("/index.html"));
    const QStringList groupes = TfMain::PagesBarre();
    QList<int> debuts;
    for (const QString& groupe : groupes) {
        const int debut = index.indexOf(QStringLiteral("<h2>") + groupe + QStringLiteral("</h2>"));
        QVERIFY2(debut >= 0, qPrintable(groupe));
        debuts.append(debut);
    }
    for (int i = 1; i < debuts.size(); ++i)
        QVERIFY(debuts[i] > debuts[i - 1]);
    int precedent = -1;
    int groupePrecedent = -1;
    for (const TEntreeNavigation& e : TableNavigation()) {
        const int fin = e.pageBarre + 1 < debuts.size() ? debuts[e.pageBarre + 1] : index.size();
        if (e.pageBarre != groupePrecedent)
            precedent = debuts[e.pageBarre];
        groupePrecedent = e.pageBarre;
        const int lien = index.indexOf(QStringLiteral("href=\"%1.html\"").arg(e.aide), precedent);
        QVERIFY2(lien > precedent && lien < fin, qPrintable(e.libelle));
        precedent = lien;
    }
    const QStringList lies = cibles(index);
    for (const QString& page : pagesDuDossier())
        if (page != QLatin1String("index.html"))
            QVERIFY2(lies.contains(page), qPrintable(page));
}

void TestAide::motsDuProgramme_data() {
    liens_data();
}

// Written for a practice's administrator: no class name, no table, column or option key (the
// "%date_jour" markers that a user types are his own words).
void TestAide::motsDuProgramme() {
    QFETCH(QString, page);
    static const QRegularExpression balise(QStringLiteral("<[^>]*>"));
    const QString texte = lire(kDossier + QLatin1Char('/') + page).remove(balise);
    static const QRegularExpression classe(QStringLiteral("\\bT[fC][A-Z]\\w+"));
    static const QRegularExpression cle(QStringLiteral("(?<!%)\\b[A-Za-z]+_[A-Za-z_]+\\b"));
    const QRegularExpressionMatch m = classe.match(texte);
    QVERIFY2(!m.hasMatch(), qPrintable(m.captured()));
    const QRegularExpressionMatch k = cle.match(texte);
    QVERIFY2(!k.hasMatch(), qPrintable(k.captured()));
    for (const TEntreeNavigation& e : TableNavigation())
        QVERIFY2(!texte.contains(e.classe), qPrintable(e.classe));
}

QTEST_MAIN(TestAide)
#include "tst_aide.moc"
