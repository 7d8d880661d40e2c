// The history page driven as a user does, on every backend: the changes newest first, the
// filters, a change opened, the next pages, the export of everything the filters keep (exact
// bytes), the page without the history's table; and the removal of old history on the
// maintenance page, itself recorded.

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Messages.h"
#include "patients/CLectureHistorique.h"
#include "patients/OptHistorique.h"
#include "patients/OptMaintenance.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Sets the author, records one change, then overwrites date_modif on the row with the highest
// code_historique. Tests thus get fixed dates, provided Noter adds exactly one row with the newest
// code. The key is the doctor number as text.
void noter(TCConnexion& cnx, int medecin, const QString& utilisateur, const QString& ecran,
           OperationHistorique operation, const QString& table, const QString& libelle,
           const QDateTime& date, const QList<TValeurHistorique>& valeurs = {}) {
    // The station name ACCUEIL-1 is the Poste column expected in every row and export line.
    cnx.Historique().Auteur() = {medecin, utilisateur, QStringLiteral("ACCUEIL-1"), ecran};
    cnx.Historique().Noter({operation, table, QString::number(medecin), libelle, valeurs});
    cnx.Execute(QStringLiteral("UPDATE TAV_HISTORIQUE SET date_modif = :d WHERE "
                               "code_historique = (SELECT MAX(code_historique) FROM "
                               "TAV_HISTORIQUE)"),
                true, {{QStringLiteral(":d"), date}});
}

// Fixed moment: 14/03/2025 10:15:30. Adding 60 seconds gives 10:16:30, and one day later gives
// 15/03/2025.
const QDateTime kJour(QDate(2025, 3, 14), QTime(10, 15, 30));

// A user's group changed, a global option changed, two patients merged.
void troisChangements(TCConnexion& cnx) {
    // The table must be active first. A failing QCOMPARE only leaves this helper, not the calling
    // test.
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    // The fourth value, true, marks a secret column. It is shown and exported as "(secret
    // modifié)" on both sides, never with its values.
    noter(cnx, 12, QStringLiteral("MARTIN Zoé"), QStringLiteral("Gestion des utilisateurs"),
          OperationHistorique::Modification, QStringLiteral("GLB_MEDECIN"),
          QStringLiteral("DUPONT Jean"), kJour,
          {{QStringLiteral("code_groupe"), QStringLiteral("2"), QStringLiteral("3")},
           {QStringLiteral("mot_passe_medecin"), QVariant(), QVariant(), true}});
    // The label holds a semicolon and quotes, so the export must quote the field and double the
    // inner quotes.
    noter(cnx, 12, QStringLiteral("MARTIN Zoé"), QStringLiteral("Préférences Générales"),
          OperationHistorique::Modification, QStringLiteral("GLB_OPTION"),
          QStringLiteral("Démarrage; \"rapide\""), kJour.addSecs(60),
          {{QStringLiteral("valeur"), QStringLiteral("0"), QStringLiteral("1")}});
    // A summary entry whose one value has an empty before and 5 after.
    noter(cnx, 7, QStringLiteral("DURAND Léa"), QStringLiteral("Fusion de Dossiers"),
          OperationHistorique::Resume, QStringLiteral("PATIENT"),
          QStringLiteral("Fusion du dossier 3 dans le dossier 4"), kJour.addDays(1),
          {{QStringLiteral("CONSULTATION"), QVariant(), QStringLiteral("5")}});
}

// One string per model row, columns joined by '|'. Row order is the page's order.
QStringList lignes(const TfOptHistorique& page) {
    QStringList r;
    const THistoriqueModele& m = page.Modele();
    for (int i = 0; i < m.rowCount(); ++i) {
        QStringList l;
        for (int c = 0; c < m.columnCount(); ++c)
            l << m.index(i, c).data().toString();
        r << l.join(QLatin1Char('|'));
    }
    return r;
}

// Column, before and after of each detail row, joined by '|'.
QStringList detail(const TfOptHistorique& page) {
    QStringList r;
    for (int i = 0; i < page.lvDetail->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = page.lvDetail->topLevelItem(i);
        r << it->text(0) + QLatin1Char('|') + it->text(1) + QLatin1Char('|') + it->text(2);
    }
    return r;
}

QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    // Empty when the file cannot be opened, so a missing export never equals expected bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// init and cleanup give each test function a fresh m_doubles. Each _data slot calls
// BasesTest::ajouterDonnees, so each test runs on the backends it adds.
class TestOptHistorique : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_doubles = std::make_unique<TDoublesPlateforme>(); }
    void cleanup() { m_doubles.reset(); }
    void absente_data() { BasesTest::ajouterDonnees(); }
    void absente();
    void consulter_data() { BasesTest::ajouterDonnees(); }
    void consulter();
    void pages_data() { BasesTest::ajouterDonnees(); }
    void pages();
    void purge_data() { BasesTest::ajouterDonnees(); }
    void purge();

private:
    std::unique_ptr<TDoublesPlateforme> m_doubles;
};

void TestOptHistorique::absente() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    // Unlike the other tests, Historique().Verifier() is not called first, and the page reports
    // the history as absent.
    TfOptHistorique page(ctx->contexte(), nullptr);
    page.show();
    QVERIFY(page.lAbsent->isVisible());
    QCOMPARE(page.lAbsent->text(),
             QStringLiteral("L'historique des modifications n'existe pas dans la base du cabinet "
                            ": aucune modification n'y est enregistrée."));
    // With the history absent, only the notice is shown: no filters, no list, no export, and
    // nothing to apply.
    QVERIFY(!page.gbFiltres->isVisible());
    QVERIFY(!page.lvHistorique->isVisible());
    QVERIFY(!page.bExporter->isVisible());
    QVERIFY(!page.bExAppliquer->isEnabled());
    QVERIFY(!page.Modifie());
    QVERIFY(ctx->messages().textes().isEmpty());
}

// Find the three changes, filter them, open one, export them.
void TestOptHistorique::consulter() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    troisChangements(ctx->contexte().Connexion());
    TfOptHistorique page(ctx->contexte(), nullptr);
    page.show();
    QVERIFY(!page.lAbsent->isVisible());
    // Newest first: the 15/03 merge, then 10:16:30, then 10:15:30.
    QCOMPARE(lignes(page),
             QStringList({"15/03/2025 10:15:30|DURAND Léa|ACCUEIL-1|Fusion de Dossiers|Résumé|"
                          "PATIENT|Fusion du dossier 3 dans le dossier 4",
                          "14/03/2025 10:16:30|MARTIN Zoé|ACCUEIL-1|Préférences "
                          "Générales|Modification|GLB_OPTION|Démarrage; \"rapide\"",
                          "14/03/2025 10:15:30|MARTIN Zoé|ACCUEIL-1|Gestion des "
                          "utilisateurs|Modification|GLB_MEDECIN|DUPONT Jean"}));
    QCOMPARE(page.lInfo->text(), QStringLiteral("3 modifications affichées"));
    // Three rows fit in one page, so there is nothing older to load.
    QVERIFY(!page.bPlusAnciens->isEnabled());
    QVERIFY(!page.bExAppliquer->isEnabled());

    // The lists hold what the history holds.
    QStringList utilisateurs;
    for (int i = 0; i < page.cbUtilisateur->count(); ++i)
        utilisateurs << page.cbUtilisateur->itemText(i);
    // "(tous)" comes first, then each user found in the history, once each.
    QCOMPARE(utilisateurs, QStringList({"(tous)", "DURAND Léa", "MARTIN Zoé"}));
    // Three distinct screens plus the leading entry.
    QCOMPARE(page.cbEcran->count(), 4);
    QCOMPARE(page.cbTable->itemText(0), QStringLiteral("(toutes)"));

    // A change opened: every column before and after, the secret without its value.
    const QModelIndex derniere = page.Modele().index(2, 0);
    // Row 2 is the oldest, the GLB_MEDECIN change with its two columns.
    page.lvHistorique->setCurrentIndex(derniere);
    QCOMPARE(detail(page), QStringList({"code_groupe|2|3",
                                        "mot_passe_medecin|(secret modifié)|(secret modifié)"}));

    // Filters: the user, then the text as well; the period.
    page.cbUtilisateur->setCurrentIndex(page.cbUtilisateur->findText(QStringLiteral("MARTIN Zoé")));
    QCOMPARE(page.Modele().rowCount(), 2);
    QVERIFY(page.lvDetail->topLevelItemCount() == 0);
    // Typing alone does not filter; Return does. "RAPIDE" matches "rapide", so the match ignores
    // case.
    QTest::keyClicks(page.eTexte, QStringLiteral("RAPIDE"));
    QCOMPARE(page.Modele().rowCount(), 2);
    QTest::keyClick(page.eTexte, Qt::Key_Return);
    QCOMPARE(page.Modele().rowCount(), 1);
    page.eTexte->clear();
    // Clearing the text and pressing Filtrer brings back every change.
    page.bFiltrer->click();
    page.cbUtilisateur->setCurrentIndex(0);
    // A date has no effect until its box is checked. After 15/03 only the merge remains.
    page.dDepuis->setDate(QDate(2025, 3, 15));
    QCOMPARE(page.Modele().rowCount(), 3);
    page.chkDepuis->click();
    QVERIFY(page.dDepuis->isEnabled());
    QCOMPARE(page.Modele().rowCount(), 1);
    page.chkDepuis->click();
    page.cbTable->setCurrentIndex(page.cbTable->findText(QStringLiteral("GLB_OPTION")));
    QCOMPARE(page.Modele().rowCount(), 1);
    page.cbTable->setCurrentIndex(0);
    page.cbEcran->setCurrentIndex(page.cbEcran->findText(QStringLiteral("Fusion de Dossiers")));
    QCOMPARE(page.Modele().rowCount(), 1);
    page.cbEcran->setCurrentIndex(0);
    // Until 13/03 excludes all three changes. The info text says so and export is disabled.
    page.dJusqua->setDate(QDate(2025, 3, 13));
    page.chkJusqua->click();
    QCOMPARE(page.Modele().rowCount(), 0);
    QCOMPARE(page.lInfo->text(), QStringLiteral("Aucune modification ne correspond aux filtres."));
    QVERIFY(!page.bExporter->isEnabled());
    page.chkJusqua->click();

    // The export: one line per changed column, the change's fields repeated.
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("historique.csv"));
    // Replaces the file dialog with a fixed path.
    page.choisirFichierExport = [&] { return chemin; };
    page.bExporter->click();
    // Compared byte for byte. Quoted fields are separated by ';' with CRLF line ends. Each change
    // is repeated once per changed column, so the three changes give four lines, and the key
    // column holds the doctor number.
    const QByteArray attendu =
        "\xEF\xBB\xBF\"Date\";\"Utilisateur\";\"Poste\";\"\xC3\x89"
        "cran\";\"Op\xC3\xA9ration\";"
        "\"Table\";\"Cl\xC3\xA9\";\"Libell\xC3\xA9\";\"Colonne\";\"Avant\";\"Apr\xC3\xA8s\"\r\n"
        "\"15/03/2025 10:15:30\";\"DURAND L\xC3\xA9"
        "a\";\"ACCUEIL-1\";\"Fusion de Dossiers\";"
        "\"R\xC3\xA9sum\xC3\xA9\";\"PATIENT\";\"7\";\"Fusion du dossier 3 dans le dossier 4\";"
        "\"CONSULTATION\";\"\";\"5\"\r\n"
        "\"14/03/2025 10:16:30\";\"MARTIN Zo\xC3\xA9\";\"ACCUEIL-1\";\"Pr\xC3\xA9"
        "f\xC3\xA9rences "
        "G\xC3\xA9n\xC3\xA9rales\";\"Modification\";\"GLB_OPTION\";\"12\";"
        "\"D\xC3\xA9marrage; \"\"rapide\"\"\";\"valeur\";\"0\";\"1\"\r\n"
        "\"14/03/2025 10:15:30\";\"MARTIN Zo\xC3\xA9\";\"ACCUEIL-1\";\"Gestion des utilisateurs\";"
        "\"Modification\";\"GLB_MEDECIN\";\"12\";\"DUPONT Jean\";\"code_groupe\";\"2\";\"3\"\r\n"
        "\"14/03/2025 10:15:30\";\"MARTIN Zo\xC3\xA9\";\"ACCUEIL-1\";\"Gestion des utilisateurs\";"
        "\"Modification\";\"GLB_MEDECIN\";\"12\";\"DUPONT Jean\";\"mot_passe_medecin\";"
        "\"(secret modifi\xC3\xA9)\";\"(secret modifi\xC3\xA9)\"\r\n";
    QCOMPARE(lire(chemin), attendu);
    QCOMPARE(page.lInfo->text(),
             QStringLiteral("3 modifications exportées dans « ") + chemin + QStringLiteral(" »."));
    // Cancelled: nothing written.
    QFile::remove(chemin);
    // An empty path counts as cancelling: no file and no message.
    page.choisirFichierExport = [] { return QString(); };
    page.bExporter->click();
    QVERIFY(!QFile::exists(chemin));
    QVERIFY(ctx->messages().textes().isEmpty());
    // Exporting does not count as a change to apply.
    QVERIFY(!page.Modifie());
}

// Two hundred rows a page; the export takes every row of the filter, not the page shown.
void TestOptHistorique::pages() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    cnx.Historique().Auteur() = {3, QStringLiteral("LEROY Anne"), QStringLiteral("P"),
                                 QStringLiteral("Gestion des Groupes d'Utilisateurs")};
    // The 450 changes are written in one transaction, with keys 1 to 450.
    const int ticket = cnx.StartTransaction();
    for (int i = 1; i <= 450; ++i)
        cnx.Historique().Noter({OperationHistorique::Ajout,
                                QStringLiteral("GLB_GROUPE"),
                                QString::number(i),
                                QStringLiteral("Groupe %1").arg(i),
                                {}});
    cnx.Commit(ticket);
    TfOptHistorique page(ctx->contexte(), nullptr);
    page.show();
    // The first page holds 200 rows, newest first, so row 0 is "Groupe 450".
    QCOMPARE(page.Modele().rowCount(), 200);
    QCOMPARE(page.Modele().index(0, THistoriqueModele::Libelle).data().toString(),
             QStringLiteral("Groupe 450"));
    QCOMPARE(page.lInfo->text(),
             QStringLiteral("200 modifications affichées, et des plus anciennes"));
    QVERIFY(page.bPlusAnciens->isEnabled());
    // Each click adds 200 rows. Only 50 remain afterwards, which scrolling loads after the scroll
    // is processed, hence QTRY_COMPARE.
    page.bPlusAnciens->click();
    QCOMPARE(page.Modele().rowCount(), 400);
    // Scrolling to the end reads the next page.
    page.lvHistorique->scrollToBottom();
    QTRY_COMPARE(page.Modele().rowCount(), 450);
    QCOMPARE(page.Modele().index(449, THistoriqueModele::Libelle).data().toString(),
             QStringLiteral("Groupe 1"));
    QVERIFY(!page.bPlusAnciens->isEnabled());

    page.eTexte->setText(QStringLiteral("Groupe 1"));
    page.bFiltrer->click();
    // "Groupe 1", "Groupe 10".."Groupe 19", "Groupe 100".."Groupe 199": 111 changes.
    QCOMPARE(page.Modele().rowCount(), 111);
    page.eTexte->clear();
    // A cleared filter starts again from the first 200 rows.
    page.bFiltrer->click();
    QCOMPARE(page.Modele().rowCount(), 200);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("tout.csv"));
    page.choisirFichierExport = [&] { return chemin; };
    page.bExporter->click();
    // Splitting on '\n' leaves the '\r' at the end of each piece.
    const QList<QByteArray> l = lire(chemin).split('\n');
    QCOMPARE(l.size(), 452); // the header, 450 changes, and the empty piece after the last CRLF
    QVERIFY(l.at(1).contains("\"Groupe 450\";\"\";\"\";\"\"\r"));
    QVERIFY(l.at(450).contains("\"Groupe 1\";"));
}

// The maintenance page removes the history older than the years chosen, after saying how many
// rows go; the removal is recorded.
void TestOptHistorique::purge() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    TServiceMessagesScripte& m = ctx->messages();
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    const QDate aujourdhui = QDate::currentDate();
    // Four entries at 08:00, 10, 7, 6 and 1 years ago, all by the "système" author.
    for (int ans : {10, 7, 6, 1})
        noter(cnx, 0, QStringLiteral("système"), QStringLiteral("tavadmin-setup --demo"),
              OperationHistorique::Ajout, QStringLiteral("GLB_OPTION"),
              QStringLiteral("il y a %1 ans").arg(ans),
              QDateTime(aujourdhui.addYears(-ans), QTime(8, 0)));
    // The author is set after the entries, so only the purge's own record carries SUPERVISEUR.
    cnx.Historique().Auteur() = {1, QStringLiteral("SUPERVISEUR"), QStringLiteral("POSTE-2"),
                                 QStringLiteral("Maintenance")};
    TfOptMaintenance page(ctx->contexte(), nullptr);
    page.show();
    // The cutoff is today minus the 5 years shown by default. The entries at 10, 7 and 6 years
    // fall before it, giving 3.
    const QString jour = aujourdhui.addYears(-5).toString(QStringLiteral("dd/MM/yyyy"));
    const QString question = QStringLiteral("Effacer de l'historique les 3 modifications "
                                            "antérieures au ") +
                             jour +
                             QStringLiteral(" ?\r\nElles ne pourront plus être consultées ; cet "
                                            "effacement sera lui-même noté dans l'historique.");
    // "Non" (the default button) keeps everything.
    QCOMPARE(page.seAnsHistorique->value(), 5);
    // Nothing is queued, so the default button, index 1, answers. All four entries remain.
    page.bPurgerHistorique->click();
    QCOMPARE(m.textes(), QStringList{question});
    QCOMPARE(m.messages.first().boutonDefaut, 1);
    QCOMPARE(TCLectureHistorique(cnx).Page({}).size(), 4);
    m.vider();
    m.reponses.enqueue(MsgResultat::Oui);
    page.bPurgerHistorique->click();
    QCOMPARE(m.textes(),
             QStringList({question, QStringLiteral("3 modifications de l'historique effacées.")}));
    // Two remain: the purge record, newest and so first, and the one-year-old entry.
    const QList<TEntreeHistorique> restes = TCLectureHistorique(cnx).Page({});
    QCOMPARE(restes.size(), 2);
    QCOMPARE(restes.at(1).changement.libelle, QStringLiteral("il y a 1 ans"));
    const TEntreeHistorique& r = restes.first();
    QCOMPARE(r.changement.operation, OperationHistorique::Resume);
    QCOMPARE(r.changement.libelle,
             QStringLiteral("Suppression de l'historique antérieur au ") + jour);
    QCOMPARE(r.auteur.utilisateur, QStringLiteral("SUPERVISEUR"));
    // The removal is noted with TAV_HISTORIQUE as its column, an empty before and the count 3
    // after.
    QCOMPARE(r.changement.valeurs, (QList<TValeurHistorique>{{QStringLiteral("TAV_HISTORIQUE"),
                                                              QVariant(), QStringLiteral("3")}}));
    // Nothing older left.
    m.vider();
    // A second purge finds nothing before the cutoff. It reports that instead of asking.
    page.bPurgerHistorique->click();
    QCOMPARE(m.textes(), QStringList{QStringLiteral("L'historique ne contient aucune modification "
                                                    "antérieure au ") +
                                     jour + QStringLiteral(" : il n'y a rien à effacer.")});
}

QTEST_MAIN(TestOptHistorique)
#include "tst_opthistorique.moc"
