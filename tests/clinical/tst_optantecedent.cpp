// The history classes page on the demo practice, driven as a user would, on every backend:
// the classes of a group, assignment by the buttons and by dragging, the copy of the reference
// group's classes, the management of classes and items, the merge, and the bad input that must
// be refused without writing anything.

#include "clinical/CAntecedent.h"
#include "clinical/OptAntecedent.h"
#include "core/CConnexion.h"
#include "core/Messages.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/caGroupeSelect.h"
#include "users/CMedecin.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {
// Expected text of the message for a group with no classes. In copieGroupe it appears before the
// copy offer and, once the offer is declined, a second time after it.
const QString kGroupeVide = QStringLiteral(
    "Aucune classe d'antécédents n'a été défini pour ce groupe.\r\n(Pour le moment votre groupe "
    "utilise le paramétrage du groupe : Médecins)");
// The class used by most tests as the target of moves. membres(kPneumo, 2) reads its stored items
// for group code 2, the group the page opens on.
const QString kPneumo = QStringLiteral("Pneumologie");
} // namespace

// Every test slot runs once per data row added by BasesTest::ajouterDonnees, and each row carries
// the "base" column that ouvrirBase fetches. Each row builds its own platform doubles, context and
// page in ouvrirBase and ouvrirPage, and cleanup tears them down, so no state passes from one row
// to the next.
class TestOptAntecedent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every slot and every data row.
    void init();
    // Runs after every slot and every data row, even one that failed or returned early.
    void cleanup();

    // Every slot gets the same backend rows, so each scenario runs once per backend.
    void ouverture_data() { BasesTest::ajouterDonnees(); }
    void ouverture();
    void boutons_data() { BasesTest::ajouterDonnees(); }
    void boutons();
    void glisser_data() { BasesTest::ajouterDonnees(); }
    void glisser();
    void copieGroupe_data() { BasesTest::ajouterDonnees(); }
    void copieGroupe();
    void classes_data() { BasesTest::ajouterDonnees(); }
    void classes();
    void nomClasseTropLong_data() { BasesTest::ajouterDonnees(); }
    void nomClasseTropLong();
    void supprimerClasse_data() { BasesTest::ajouterDonnees(); }
    void supprimerClasse();
    void antecedents_data() { BasesTest::ajouterDonnees(); }
    void antecedents();
    void fusion_data() { BasesTest::ajouterDonnees(); }
    void fusion();
    void fusionSupprimeAilleurs_data() { BasesTest::ajouterDonnees(); }
    void fusionSupprimeAilleurs();

private:
    // Callers return at once when this is false. The context and session accessors are only usable
    // after it has succeeded.
    bool ouvrirBase();
    // Deletes any previous page, so the tests can reopen the page and see what was stored.
    TfOptAntecedent* ouvrirPage();
    // Both steps are needed: clicking bUnLock without the supervisor flag leaves the selector
    // locked, as ouverture checks.
    void deverrouiller();
    // Fails if the group is absent or the selector is still locked. A QVERIFY in a helper only
    // returns from the helper, and the calling test keeps running with the failure recorded.
    void choisirGroupe(const QString& libelle);
    void choisirClasse(const QString& libelle);
    void choisir(QListView* liste, const QString& libelle);
    static QStringList libelles(const QListView* liste);
    static QStringList libelles(const QListWidget* liste);
    // Returns the stored code of an item by its exact label. The tests read 0 as "no such item",
    // for example after a rename or a delete.
    int code(const QString& libelle);
    // An empty condition counts the whole table. Named parameters bind as in the other lookups.
    int compter(const QString& table, const QString& condition = QString(),
                const TParametres& parametres = {});
    // The items of a class, by their labels, as stored.
    QStringList membres(const QString& classe, int groupe);
    // Rows of a statement as "a,b" texts of the named columns.
    QStringList lignes(const QString& sql, const QStringList& colonnes = {"libelle"});
    // These three accessors are valid only between a successful ouvrirBase and cleanup, because
    // they dereference m_ctx.
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }

    // Created before m_ctx and reset after it in cleanup, so the doubles outlive the context that
    // uses them.
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TContexteTest> m_ctx;
    // Becomes null by itself if the page is deleted elsewhere, so a later delete or check of it
    // does not touch a freed object.
    QPointer<TfOptAntecedent> m_page;
};

void TestOptAntecedent::init() {
    // A static of TCAntecedents, so its value would otherwise carry over from one test to the
    // next. It is set to 0 before each test.
    TCAntecedents::DureeAffichageFin = 0;
}

void TestOptAntecedent::cleanup() {
    // The page is destroyed first, while the context it was built on still exists. Deleting a null
    // QPointer does nothing, so this is harmless when no page was opened.
    delete m_page;
    // Flushes objects scheduled with deleteLater, so they die before the context and the doubles
    // they may still refer to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.reset();
    m_doubles.reset();
}

bool TestOptAntecedent::ouvrirBase() {
    QFETCH(QString, base);
    m_doubles = std::make_unique<TDoublesPlateforme>();
    // A fresh base for each data row, so writes made by one test never reach another.
    m_ctx = TContexteTest::surNouvelleBase(base);
    // Short-circuits: the demo practice is only loaded when a context was created, and a session
    // is only opened after the load succeeded.
    if (!m_ctx || !ChargerCabinetDemo(cnx()) || !OuvrirSessionDemo(ctx()))
        return false;
    // A doctor of the "Médecins" group, the reference group.
    TCMedecin* medecin = nullptr;
    // Stops at the first doctor with the searched name.
    for (int i = 0; i < ctx().Medecins().Count() && !medecin; ++i)
        if (ctx().Medecins().MedecinByIndex(i)->nom == QStringLiteral("LEFEBVRE"))
            medecin = ctx().Medecins().MedecinByIndex(i);
    if (!medecin) {
        // Records the failure with this file and line. The slot then returns through its
        // !ouvrirBase() check.
        QTest::qFail("médecin de démonstration absent", __FILE__, __LINE__);
        return false;
    }
    // Reopens the session as that doctor, which is why the page opens locked on the "Médecins"
    // group.
    ctx().OuvrirSession(*medecin, {});
    // Drops the messages raised during setup, so each test sees only the page's own messages.
    messages().vider();
    return true;
}

TfOptAntecedent* TestOptAntecedent::ouvrirPage() {
    delete m_page;
    // No parent: the test owns the page through m_page.
    m_page = new TfOptAntecedent(ctx(), nullptr);
    m_page->resize(900, 700);
    // The page must be shown: isVisible checks, visualItemRect and the mouse clicks in
    // choisirClasse and choisir all need real geometry.
    m_page->show();
    return m_page;
}

void TestOptAntecedent::deverrouiller() {
    ctx().SuperviseurDeverrouille = true;
    m_page->cGroupeSelect->bUnLock->click();
}

void TestOptAntecedent::choisirGroupe(const QString& libelle) {
    QComboBox* cb = m_page->cGroupeSelect->cbGroupe;
    const int i = cb->findText(libelle);
    // Requires the combo to be enabled, which is only the case after deverrouiller.
    QVERIFY2(i >= 0 && cb->isEnabled(), qPrintable(libelle));
    cb->setCurrentIndex(i);
    // setCurrentIndex alone does not emit activated, since Qt emits it only for user interaction.
    // It is emitted here because that signal is the one the page acts on.
    Q_EMIT cb->activated(i);
}

void TestOptAntecedent::choisirClasse(const QString& libelle) {
    // Exactly one item must match; a duplicate class name fails the check.
    const QList<QListWidgetItem*> l = m_page->lstClasses->findItems(libelle, Qt::MatchExactly);
    QVERIFY2(l.size() == 1, qPrintable(libelle));
    QListWidget* liste = m_page->lstClasses;
    // Scrolls first so the item's rectangle lies inside the viewport. A click outside it would
    // select nothing.
    liste->scrollToItem(l.first());
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {},
                      liste->visualItemRect(l.first()).center());
    // Confirms that the real click, not a direct setCurrentItem, made the item current.
    QCOMPARE(liste->currentItem(), l.first());
}

void TestOptAntecedent::choisir(QListView* liste, const QString& libelle) {
    // Searches from row 0 for at most one exact match on the display text.
    const QModelIndexList l = liste->model()->match(liste->model()->index(0, 0), Qt::DisplayRole,
                                                    libelle, 1, Qt::MatchExactly);
    QVERIFY2(l.size() == 1, qPrintable(libelle));
    liste->scrollTo(l.first());
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(l.first()).center());
    QCOMPARE(liste->currentIndex(), l.first());
}

// The display texts of column 0, in the order shown by the model, so comparisons also check
// sorting.
QStringList TestOptAntecedent::libelles(const QListView* liste) {
    QStringList l;
    for (int i = 0; i < liste->model()->rowCount(); ++i)
        l << liste->model()->index(i, 0).data().toString();
    return l;
}

QStringList TestOptAntecedent::libelles(const QListWidget* liste) {
    QStringList l;
    for (int i = 0; i < liste->count(); ++i)
        l << liste->item(i)->text();
    return l;
}

int TestOptAntecedent::code(const QString& libelle) {
    return cnx().lookupInt(QStringLiteral("code_antecedent"), QStringLiteral("ANT_ANTECEDENT"),
                           QStringLiteral("libelle = :l"), {{QStringLiteral(":l"), libelle}});
}

int TestOptAntecedent::compter(const QString& table, const QString& condition,
                               const TParametres& parametres) {
    // "1 = 1" stands in for an empty condition, so the whole table is counted.
    return cnx().lookupInt(QStringLiteral("COUNT(*)"), table,
                           condition.isEmpty() ? QStringLiteral("1 = 1") : condition, parametres);
}

QStringList TestOptAntecedent::lignes(const QString& sql, const QStringList& colonnes) {
    QStringList resultat;
    std::unique_ptr<TCRecordSet> rs;
    // A statement that fails to open yields an empty list, so the comparison that uses it fails
    // instead of crashing.
    if (!cnx().OpenRecordSet(sql, rs))
        return resultat;
    for (; !rs->Eof(); rs->Next()) {
        QStringList valeurs;
        for (const QString& c : colonnes)
            valeurs << rs->Valeur(c).toString();
        resultat << valeurs.join(QLatin1Char(','));
    }
    return resultat;
}

QStringList TestOptAntecedent::membres(const QString& classe, int groupe) {
    QStringList l;
    std::unique_ptr<TCRecordSet> rs;
    // The joins keep only items linked to the class of that label in that group. A class name
    // shared by two groups is told apart by :g, and ORDER BY gives a stable order for comparisons.
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT A.libelle FROM ANT_ANTECEDENT A, "
                                            "ANT_TC_ANTECEDENT_CLASSE T, ANT_CLASSE C WHERE "
                                            "A.code_antecedent = T.code_antecedent AND "
                                            "T.code_classe = C.code_classe AND C.libelle = :c "
                                            "AND C.code_groupe = :g ORDER BY A.libelle"),
                             rs, 0,
                             {{QStringLiteral(":c"), classe}, {QStringLiteral(":g"), groupe}}))
        return l;
    for (; !rs->Eof(); rs->Next())
        l << rs->AsString(QStringLiteral("libelle"));
    return l;
}

// --- Opening --------------------------------------------------------------------------------

// The user's group, locked; its classes sorted; every item of no class of the group on the
// right; the management boxes hidden until the selector is unlocked.
void TestOptAntecedent::ouverture() {
    if (!ouvrirBase())
        return;
    TfOptAntecedent* p = ouvrirPage();
    // The title and the Tag 401 identify the page itself.
    QCOMPARE(p->windowTitle(), QStringLiteral("Paramètrage des antécédents"));
    QCOMPARE(p->Tag(), 401);
    // Opens on the session doctor's group, with the selector locked.
    QCOMPARE(p->cGroupeSelect->cbGroupe->currentText(), QStringLiteral("Médecins"));
    QVERIFY(!p->cGroupeSelect->cbGroupe->isEnabled());
    QCOMPARE(libelles(p->lstClasses),
             (QStringList{"Allergies et intolérances", "Cancérologie", "Cardio-vasculaire",
                          "Chirurgie", "Endocrinologie - Métabolisme", "Habitus",
                          "Neurologie - Psychiatrie", "Pneumologie"}));
    // The management boxes and the progress label stay hidden while the selector is locked.
    QVERIFY(!p->gbClasses->isVisible());
    QVERIFY(!p->gbAntecedents->isVisible());
    QVERIFY(!p->labelProgres->isVisible());
    // No class is current yet, so the lower list is empty.
    QVERIFY(libelles(p->lstAssocies).isEmpty());
    // Counts the distinct items linked to any class of group 2. IN removes duplicates, so an item
    // in two classes counts once. For example, 120 items with 35 of them classed leave 85 rows in
    // lstDivers.
    const int classes =
        compter(QStringLiteral("ANT_ANTECEDENT"),
                QStringLiteral("code_antecedent IN (SELECT T.code_antecedent FROM "
                               "ANT_TC_ANTECEDENT_CLASSE T, ANT_CLASSE C WHERE T.code_classe = "
                               "C.code_classe AND C.code_groupe = 2)"));
    QCOMPARE(p->lstDivers->model()->rowCount(),
             compter(QStringLiteral("ANT_ANTECEDENT")) - classes);
    // An item in no class is on the right; one in Pneumologie is not.
    QVERIFY(libelles(p->lstDivers).contains(QStringLiteral("Entorse de cheville")));
    QVERIFY(!libelles(p->lstDivers).contains(QStringLiteral("Asthme")));

    choisirClasse(kPneumo);
    QCOMPARE(
        libelles(p->lstAssocies),
        (QStringList{"Asthme", "BPCO", "Syndrome d'apnées du sommeil", "Tuberculose ancienne"}));
    choisir(p->lstAssocies, QStringLiteral("BPCO"));
    // The label gives the stored code and the label of the selected associated item.
    QCOMPARE(p->lblCodeLeft->text(), QStringLiteral("atcd n° %1 - BPCO").arg(code("BPCO")));
    choisir(p->lstDivers, QStringLiteral("Entorse de cheville"));
    QCOMPARE(p->lblCodeRight->text(),
             QStringLiteral("atcd n° %1 - Entorse de cheville").arg(code("Entorse de cheville")));
    // Browsing alone marks nothing modified and raises no message or error.
    QVERIFY(!p->Modifie());
    QVERIFY(messages().messages.isEmpty());
    QVERIFY(messages().erreurs.isEmpty());

    // Without the supervisor password the selector stays locked.
    p->cGroupeSelect->bUnLock->click();
    QVERIFY(!p->cGroupeSelect->cbGroupe->isEnabled());
    QVERIFY(!p->gbClasses->isVisible());
    // With the supervisor flag set, the same button unlocks the selector and shows both management
    // boxes.
    deverrouiller();
    QVERIFY(p->cGroupeSelect->cbGroupe->isEnabled());
    QVERIFY(p->gbClasses->isVisible());
    QVERIFY(p->gbAntecedents->isVisible());
}

// "<<" and ">>", their messages without a selection, and the rows written by "Appliquer": a
// move out of a class deletes its row, a move to a class inserts one.
void TestOptAntecedent::boutons() {
    if (!ouvrirBase())
        return;
    TfOptAntecedent* p = ouvrirPage();
    // Three refusals, in order: "assign" with nothing selected on the right, "unassign" with
    // nothing selected below, then "assign" with an item but no class.
    p->bAssign->click();
    p->bUnAssign->click();
    choisir(p->lstDivers, QStringLiteral("Entorse de cheville"));
    p->bAssign->click();
    QCOMPARE(messages().textes(),
             (QStringList{"Vous devez sélectionner un antécédent dans la liste de droite, pour "
                          "pouvoir effectuer cette action",
                          "Vous devez sélectionner un des antécédents associées (liste du bas), "
                          "pour pouvoir effectuer cette action",
                          "Vous devez sélectionner une classe pour pouvoir y affecter cet "
                          "antécédent."}));
    // Refused actions leave the page unmodified.
    QVERIFY(!p->Modifie());

    choisirClasse(kPneumo);
    choisir(p->lstDivers, QStringLiteral("Entorse de cheville"));
    // The item leaves lstDivers and joins the class's list at once, but nothing is written until
    // Apply.
    p->bAssign->click();
    QVERIFY(libelles(p->lstAssocies).contains(QStringLiteral("Entorse de cheville")));
    QVERIFY(!libelles(p->lstDivers).contains(QStringLiteral("Entorse de cheville")));
    choisir(p->lstAssocies, QStringLiteral("BPCO"));
    p->bUnAssign->click();
    // The list stays sorted: the new item falls between Asthme and Syndrome.
    QCOMPARE(libelles(p->lstAssocies),
             (QStringList{"Asthme", "Entorse de cheville", "Syndrome d'apnées du sommeil",
                          "Tuberculose ancienne"}));
    QVERIFY(libelles(p->lstDivers).contains(QStringLiteral("BPCO")));
    QVERIFY(p->Modifie());
    QVERIFY(p->bExAppliquer->isEnabled());
    // Apply writes the moves, deleting the BPCO link and inserting the Entorse link, then clears
    // the modified state.
    p->bExAppliquer->click();
    QVERIFY(!p->Modifie());
    QCOMPARE(membres(kPneumo, 2),
             (QStringList{"Asthme", "Entorse de cheville", "Syndrome d'apnées du sommeil",
                          "Tuberculose ancienne"}));
    // The secretaries' class that holds the same item is untouched.
    QCOMPARE(membres(QStringLiteral("Informations utiles à l'accueil"), 3),
             (QStringList{"Allergie à la pénicilline", "Diabète de type 1"}));
    QVERIFY(messages().erreurs.isEmpty());

    // Shown again as stored.
    ouvrirPage();
    // Reopening the page proves that the lists are read back from the base.
    choisirClasse(kPneumo);
    QCOMPARE(libelles(m_page->lstAssocies), membres(kPneumo, 2));
}

// A drop does what the button of its direction does; a drop on the list the item came from is
// refused and changes nothing.
void TestOptAntecedent::glisser() {
    if (!ouvrirBase())
        return;
    TfOptAntecedent* p = ouvrirPage();
    choisirClasse(kPneumo);
    QAbstractItemModel* divers = p->lstDivers->model();
    QAbstractItemModel* associes = p->lstAssocies->model();
    // Builds the drag data for the first exact match in a model, or null when there is none. The
    // caller owns the QMimeData returned by mimeData, hence the unique_ptr.
    const auto glisse = [](QAbstractItemModel* de, const QString& libelle) {
        const QModelIndexList l =
            de->match(de->index(0, 0), Qt::DisplayRole, libelle, 1, Qt::MatchExactly);
        return std::unique_ptr<QMimeData>(l.isEmpty() ? nullptr : de->mimeData(l));
    };

    std::unique_ptr<QMimeData> d = glisse(divers, QStringLiteral("Fracture du poignet"));
    QVERIFY(d);
    // Dropping data back on the model it came from is refused by both the check and the drop.
    QVERIFY(!divers->canDropMimeData(d.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    QVERIFY(!divers->dropMimeData(d.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    QVERIFY(libelles(p->lstDivers).contains(QStringLiteral("Fracture du poignet")));
    QVERIFY(!p->Modifie());
    QVERIFY(messages().messages.isEmpty());

    // Data of another origin is refused too.
    QMimeData etranger;
    // A payload under the page's own MIME type that neither list produced. It is refused.
    etranger.setData(TModeleAntecedents::TypeMime, "12 34 56");
    QVERIFY(!associes->canDropMimeData(&etranger, Qt::MoveAction, -1, 0, QModelIndex()));
    // Adding a matching plain text does not make foreign data acceptable.
    etranger.setText(QStringLiteral("Fracture du poignet"));
    QVERIFY(!associes->canDropMimeData(&etranger, Qt::MoveAction, -1, 0, QModelIndex()));

    QVERIFY(associes->canDropMimeData(d.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    // Drops onto the class list behave like "assign": the item moves and the page becomes
    // modified.
    associes->dropMimeData(d.get(), Qt::MoveAction, -1, 0, QModelIndex());
    QVERIFY(libelles(p->lstAssocies).contains(QStringLiteral("Fracture du poignet")));
    QVERIFY(!libelles(p->lstDivers).contains(QStringLiteral("Fracture du poignet")));
    QVERIFY(p->Modifie());

    // The same drag again: the item is no longer in its list of origin, nothing happens.
    associes->dropMimeData(d.get(), Qt::MoveAction, -1, 0, QModelIndex());
    QCOMPARE(libelles(p->lstAssocies).count(QStringLiteral("Fracture du poignet")), 1);

    std::unique_ptr<QMimeData> a = glisse(associes, QStringLiteral("BPCO"));
    // The reverse direction is refused on the list of origin too, before the accepted drop onto
    // lstDivers.
    QVERIFY(!associes->dropMimeData(a.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    QVERIFY(libelles(p->lstAssocies).contains(QStringLiteral("BPCO")));
    divers->dropMimeData(a.get(), Qt::MoveAction, -1, 0, QModelIndex());
    QVERIFY(libelles(p->lstDivers).contains(QStringLiteral("BPCO")));
    // Apply stores one insertion and one removal, the same outcome as the buttons would give.
    p->bExAppliquer->click();
    QCOMPARE(membres(kPneumo, 2),
             (QStringList{"Asthme", "Fracture du poignet", "Syndrome d'apnées du sommeil",
                          "Tuberculose ancienne"}));
    QVERIFY(messages().erreurs.isEmpty());
}

// A group without classes: the message, then, unlocked, the offer to copy the reference
// group's classes, stored again for the group with the same items.
void TestOptAntecedent::copieGroupe() {
    if (!ouvrirBase())
        return;
    // The nurses' group has no class of its own.
    cnx().Execute(QStringLiteral("DELETE FROM ANT_TC_ANTECEDENT_CLASSE WHERE code_classe IN "
                                 "(SELECT code_classe FROM ANT_CLASSE WHERE code_groupe = 4)"),
                  false);
    // The links are deleted before their classes so that no link is left naming a missing class.
    cnx().Execute(QStringLiteral("DELETE FROM ANT_CLASSE WHERE code_groupe = 4"), false);
    TfOptAntecedent* p = ouvrirPage();
    deverrouiller();
    // Total class count before the group change, to prove that declining writes nothing.
    const int avant = compter(QStringLiteral("ANT_CLASSE"));
    // Declined: nothing is written, everything is "Divers".
    messages().reponses.enqueue(MsgResultat::Ok);
    messages().reponses.enqueue(MsgResultat::Non);
    choisirGroupe(QStringLiteral("Paramédical"));
    // Three messages: the empty-group notice, the copy offer, then the notice again once the offer
    // is declined.
    QCOMPARE(messages().textes().size(), 3);
    QCOMPARE(messages().textes().at(0), kGroupeVide);
    QVERIFY(messages().textes().at(1).startsWith(
        QStringLiteral("Aucune classe d'antécédent n'est spécifiquement définie pour ce "
                       "groupe.\r\nPour que vous ne partiez pas de rien, Doctor peut copier les "
                       "classes d'antécédent\r\ndu groupe  : Médecins\r\n(c'est à dire le "
                       "paramétrage actuellement utilisé par votre groupe dans Salvío, \r\n "
                       "faute d'un paramétrage spécifique.)\r\nUne fois cette copie faites")));
    QVERIFY(messages().textes().at(1).endsWith(
        QStringLiteral("à vos choix.Voulez-vous que Salvío effectue cette copie ?")));
    QCOMPARE(messages().textes().at(2), kGroupeVide);
    QCOMPARE(compter(QStringLiteral("ANT_CLASSE")), avant);
    // With no class, every item of the base is listed as unclassified.
    QVERIFY(libelles(p->lstClasses).isEmpty());
    QCOMPARE(p->lstDivers->model()->rowCount(), compter(QStringLiteral("ANT_ANTECEDENT")));

    // Both answers are queued before switching to Médecins. That group raises no message, so they
    // are still waiting for the return to Paramédical.
    messages().vider();
    messages().reponses.enqueue(MsgResultat::Ok);
    messages().reponses.enqueue(MsgResultat::Oui);
    choisirGroupe(QStringLiteral("Médecins"));
    QVERIFY(messages().textes().isEmpty());
    choisirGroupe(QStringLiteral("Paramédical"));
    // Two messages this time, the notice and the offer; accepting adds no repeat of the notice.
    QCOMPARE(messages().textes().size(), 2);
    QCOMPARE(libelles(p->lstClasses),
             (QStringList{"Allergies et intolérances", "Cancérologie", "Cardio-vasculaire",
                          "Chirurgie", "Endocrinologie - Métabolisme", "Habitus",
                          "Neurologie - Psychiatrie", "Pneumologie"}));
    // All eight classes of the reference group are copied to group 4.
    QCOMPARE(compter(QStringLiteral("ANT_CLASSE"), QStringLiteral("code_groupe = 4")), 8);
    // The copies hold the same items as the originals, checked for two classes by label and for
    // all classes by link count.
    QCOMPARE(membres(kPneumo, 4), membres(kPneumo, 2));
    QCOMPARE(membres(QStringLiteral("Chirurgie"), 4), membres(QStringLiteral("Chirurgie"), 2));
    QCOMPARE(compter(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"),
                     QStringLiteral("code_classe IN (SELECT code_classe FROM ANT_CLASSE WHERE "
                                    "code_groupe = 4)")),
             compter(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"),
                     QStringLiteral("code_classe IN (SELECT code_classe FROM ANT_CLASSE WHERE "
                                    "code_groupe = 2)")));
    // The copy is written directly, so it leaves nothing pending for Apply.
    QVERIFY(!p->Modifie());
    QVERIFY(messages().erreurs.isEmpty());
}

// New class saved at once, renamed by the button or in place, saved by "Appliquer".
void TestOptAntecedent::classes() {
    if (!ouvrirBase())
        return;
    TfOptAntecedent* p = ouvrirPage();
    deverrouiller();
    // Rename with no class selected is refused with its own message.
    p->bClasseRenommer->click();
    QCOMPARE(messages().textes(), QStringList{"Vous devez sélectionner une classe d'antécédents."});
    messages().vider();

    // Guillemets, an apostrophe and double quotes test that the name is stored exactly as typed.
    const QString nom = QStringLiteral("Rhumato « l'os » \"dur\"");
    // The surrounding spaces are trimmed, so the list and the stored row hold nom without them.
    messages().saisies.enqueue({1, QStringLiteral("  ") + nom + QStringLiteral(" ")});
    p->bClasseNouvelle->click();
    QCOMPARE(messages().invites.last().titre,
             QStringLiteral("Créer une nouvelle classe d'Antécédent."));
    QCOMPARE(messages().invites.last().invite,
             QStringLiteral("Entrez le libellé de la nouvelle classe : "));
    QCOMPARE(p->lstClasses->currentItem()->text(), nom);
    // A new class is written at once for group 2 with a null code_medecin, so the page is not
    // marked modified.
    QCOMPARE(compter(QStringLiteral("ANT_CLASSE"),
                     QStringLiteral("libelle = :l AND code_groupe = 2 AND code_medecin IS NULL"),
                     {{QStringLiteral(":l"), nom}}),
             1);
    QVERIFY(!p->Modifie());

    messages().saisies.enqueue({1, QStringLiteral("Rhumatologie")});
    // The prompt starts from the current name. A rename through the button is only pending until
    // Apply.
    p->bClasseRenommer->click();
    QCOMPARE(messages().invites.last().texteInitial, nom);
    QCOMPARE(p->lstClasses->currentItem()->text(), QStringLiteral("Rhumatologie"));
    QVERIFY(p->Modifie());
    // Blank: nothing changes.
    messages().saisies.enqueue({1, QStringLiteral("   ")});
    p->bClasseRenommer->click();
    QCOMPARE(p->lstClasses->currentItem()->text(), QStringLiteral("Rhumatologie"));

    // In place.
    choisirClasse(kPneumo);
    // Editing the item's text directly also renames the class, and that rename is pending too.
    p->lstClasses->currentItem()->setText(QStringLiteral("Pneumo-allergologie"));
    p->bExAppliquer->click();
    // After Apply, both new names are stored and "Pneumologie" no longer exists in group 2.
    QCOMPARE(lignes(QStringLiteral("SELECT libelle FROM ANT_CLASSE WHERE code_groupe = 2 AND "
                                   "libelle IN ('Rhumatologie', 'Pneumo-allergologie', "
                                   "'Pneumologie') ORDER BY libelle")),
             (QStringList{"Pneumo-allergologie", "Rhumatologie"}));
    QVERIFY(messages().messages.isEmpty());
    QVERIFY(messages().erreurs.isEmpty());
}

// A name longer than the column is refused with a message; the quotes are kept as typed.
void TestOptAntecedent::nomClasseTropLong() {
    if (!ouvrirBase())
        return;
    TfOptAntecedent* p = ouvrirPage();
    deverrouiller();
    const int avant = compter(QStringLiteral("ANT_CLASSE"));
    // The chunk l, ', ", a has four characters. The loop stops at 256, after 64 chunks, and
    // truncate brings the text to 255.
    QString long255;
    while (long255.size() < 255)
        long255 += QStringLiteral("l'\"a");
    long255.truncate(255);
    // The refusal gives the limit of 50 and the number of characters typed.
    const QString refus = QStringLiteral("Le libellé d'une classe ne peut dépasser 50 caractères "
                                         "(255 saisis). Rien n'a été modifié.");
    messages().saisies.enqueue({1, long255});
    p->bClasseNouvelle->click();
    QCOMPARE(messages().textes(), QStringList{refus});
    QCOMPARE(compter(QStringLiteral("ANT_CLASSE")), avant);
    // Still the eight classes: the refused creation left no item in the list.
    QCOMPARE(p->lstClasses->count(), 8);

    choisirClasse(kPneumo);
    messages().saisies.enqueue({1, long255});
    p->bClasseRenommer->click();
    p->lstClasses->currentItem()->setText(long255);
    // The messages were not cleared, so the three refusals are the creation, the button rename and
    // the in-place edit.
    QCOMPARE(messages().textes(), (QStringList{refus, refus, refus}));
    // The in-place edit is undone and the old name shown again.
    QCOMPARE(p->lstClasses->currentItem()->text(), kPneumo);
    QVERIFY(!p->Modifie());

    // Exactly 50 characters with quotes: stored as typed.
    const QString long50 = long255.left(50);
    messages().saisies.enqueue({1, long50});
    p->bClasseNouvelle->click();
    QCOMPARE(compter(QStringLiteral("ANT_CLASSE"), QStringLiteral("libelle = :l"),
                     {{QStringLiteral(":l"), long50}}),
             1);
    QVERIFY(messages().erreurs.isEmpty());
}

// The class and its rows go at once; its items become "Divers"; the moves not yet saved stay.
void TestOptAntecedent::supprimerClasse() {
    if (!ouvrirBase())
        return;
    TfOptAntecedent* p = ouvrirPage();
    deverrouiller();
    // Delete with no class selected is refused with a message.
    p->bClasseSupprimer->click();
    QCOMPARE(messages().textes(),
             QStringList{"Vous devez d'abord sélectionner la classe à supprimer"});
    messages().vider();

    // Unsaved: Fracture du poignet into Pneumologie, Asthme from Pneumologie to Habitus.
    choisirClasse(kPneumo);
    choisir(p->lstDivers, QStringLiteral("Fracture du poignet"));
    p->bAssign->click();
    choisir(p->lstAssocies, QStringLiteral("Asthme"));
    p->bUnAssign->click();
    choisirClasse(QStringLiteral("Habitus"));
    choisir(p->lstDivers, QStringLiteral("Asthme"));
    p->bAssign->click();

    choisirClasse(kPneumo);
    // Non keeps the class; Oui deletes it at once, without waiting for Apply.
    messages().reponses.enqueue(MsgResultat::Non);
    p->bClasseSupprimer->click();
    QCOMPARE(compter(QStringLiteral("ANT_CLASSE"), QStringLiteral("libelle = 'Pneumologie'")), 1);
    messages().reponses.enqueue(MsgResultat::Oui);
    p->bClasseSupprimer->click();
    QCOMPARE(messages().textes().last(),
             QStringLiteral("La suppression est immédiate et définitive.\r\n\r\nLes antécédents "
                            "attachés à cette classe ne \r\nseront pas supprimés. Ils seront "
                            "simplement \r\ndéclarés \"non classés\".\r\n\r\nVoulez-vous "
                            "réellement supprimer la classe : Pneumologie"));
    // The confirmation is shown with a warning icon.
    QCOMPARE(messages().messages.last().icone, IconeMessage::Avertissement);
    QCOMPARE(compter(QStringLiteral("ANT_CLASSE"), QStringLiteral("libelle = 'Pneumologie'")), 0);
    QVERIFY(!libelles(p->lstClasses).contains(kPneumo));
    // The deleted class's items, including the unsaved Fracture du poignet, become unclassified.
    // Asthme does not, since its pending move to Habitus is kept.
    for (const char* l : {"BPCO", "Fracture du poignet", "Tuberculose ancienne"})
        QVERIFY2(libelles(p->lstDivers).contains(QString::fromUtf8(l)), l);
    QVERIFY(!libelles(p->lstDivers).contains(QStringLiteral("Asthme")));
    // The pending moves remain to be applied after the immediate delete.
    QVERIFY(p->Modifie());
    p->bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(membres(QStringLiteral("Habitus"), 2),
             (QStringList{"Asthme", "Consommation excessive d'alcool", "Tabagisme actif",
                          "Tabagisme sevré"}));
    // No link is left pointing at a deleted class.
    QCOMPARE(compter(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"),
                     QStringLiteral("code_classe NOT IN (SELECT code_classe FROM ANT_CLASSE)")),
             0);
}

// New, renamed and deleted items; an item used by patients cannot be deleted.
void TestOptAntecedent::antecedents() {
    if (!ouvrirBase())
        return;
    TfOptAntecedent* p = ouvrirPage();
    deverrouiller();
    const QString choisirDivers = QStringLiteral(
        "Vous devez sélectionner un antécédents dans la liste des antécédents non affecté à une "
        "classe");
    // Rename and delete both need an item selected in the unclassified list.
    p->bAtcdRenommer->click();
    p->bAtcdSupprimer->click();
    QCOMPARE(messages().textes(), (QStringList{choisirDivers, choisirDivers}));
    messages().vider();

    messages().saisies.enqueue({1, QStringLiteral("Zona « ophtalmique »")});
    // A new item appears in lstDivers and marks the page modified. It is only stored by Apply.
    p->bAtcdNouveau->click();
    QCOMPARE(messages().invites.last().titre, QStringLiteral("Créer un Antécédent."));
    QCOMPARE(messages().invites.last().invite,
             QStringLiteral("Entrez le libellé du nouvel antécédent."));
    QVERIFY(libelles(p->lstDivers).contains(QStringLiteral("Zona « ophtalmique »")));
    QVERIFY(p->Modifie());
    // 256 characters is one more than the limit of 255.
    messages().saisies.enqueue({1, QString(256, QLatin1Char('z'))});
    p->bAtcdNouveau->click();
    QCOMPARE(messages().textes(),
             QStringList{"Le libellé d'un antécédent ne peut dépasser 255 caractères (256 "
                         "saisis). Rien n'a été modifié."});
    messages().vider();

    choisir(p->lstDivers, QStringLiteral("Entorse de cheville"));
    messages().saisies.enqueue({1, QStringLiteral("Entorse de la cheville")});
    p->bAtcdRenommer->click();
    QCOMPARE(messages().invites.last().texteInitial, QStringLiteral("Entorse de cheville"));
    // A rename keeps the item's code: the label shows the new text with the old code.
    QCOMPARE(
        p->lblCodeRight->text(),
        QStringLiteral("atcd n° %1 - Entorse de la cheville").arg(code("Entorse de cheville")));
    p->bExAppliquer->click();
    QVERIFY(code(QStringLiteral("Zona « ophtalmique »")) > 0);
    QVERIFY(code(QStringLiteral("Entorse de la cheville")) > 0);
    // The old label no longer exists once Apply has stored the rename.
    QCOMPARE(code(QStringLiteral("Entorse de cheville")), 0);

    // Used by patients.
    const int entorse = code(QStringLiteral("Entorse de la cheville"));
    // Ensures that at least three patient rows use the item. For example, 1 existing row leads to
    // 2 inserts, giving 3; 3 or more lead to none. The message then quotes max(avant, 3).
    const int avant =
        compter(QStringLiteral("ANT_ANTECEDENT_PATIENT"), QStringLiteral("code_antecedent = :c"),
                {{QStringLiteral(":c"), entorse}});
    for (int i = 0; i < 3 - avant; ++i)
        cnx().Execute(QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                                     "code_antecedent, code_patient) VALUES (:k, :a, :p)"),
                      false,
                      {{QStringLiteral(":k"), 900000 + i},
                       {QStringLiteral(":a"), entorse},
                       {QStringLiteral(":p"), 800000 + i}});
    choisir(p->lstDivers, QStringLiteral("Entorse de la cheville"));
    p->bAtcdSupprimer->click();
    QCOMPARE(messages().textes(),
             QStringList{"Cet antécédent (Entorse de la cheville) st affecté à " +
                         QString::number(std::max(avant, 3)) +
                         " patient(s).\r\nSa suppression est impossible."});
    // The item used by patients is still stored after the refusal.
    QVERIFY(code(QStringLiteral("Entorse de la cheville")) > 0);
    messages().vider();

    // The new item was stored by Apply, so it can be deleted. The delete asks first and is
    // immediate.
    choisir(p->lstDivers, QStringLiteral("Zona « ophtalmique »"));
    messages().reponses.enqueue(MsgResultat::Oui);
    p->bAtcdSupprimer->click();
    QCOMPARE(messages().textes(),
             QStringList{"La suppression d'un antécédent est immédiate et définitive.\r\n"
                         "Voulez-vous réellement supprimer l'antécédent : \r\nZona « ophtalmique "
                         "» ?"});
    QCOMPARE(code(QStringLiteral("Zona « ophtalmique »")), 0);
    QVERIFY(!libelles(p->lstDivers).contains(QStringLiteral("Zona « ophtalmique »")));
    QVERIFY(messages().erreurs.isEmpty());
}

// The merge through the page: the kept item on the left, the obsolete one on the right; the
// progress label is shown during the merge only.
void TestOptAntecedent::fusion() {
    if (!ouvrirBase())
        return;
    TfOptAntecedent* p = ouvrirPage();
    deverrouiller();
    // Merge with nothing selected is refused.
    p->bAtcdFusionner->click();
    QCOMPARE(messages().textes(),
             QStringList{"Vous devez sélectionner un antécédent dans la liste de gauche, vers le "
                         "quel sera sélectinné un atntécédent sélectionné dans la liste de "
                         "droite."});
    messages().vider();
    // Codes read before the merge, because the obsolete item is deleted later on.
    const int asthme = code(QStringLiteral("Asthme"));
    const int autre = code(QStringLiteral("Rhinite allergique"));
    // Rhinite allergique leaves its class so that it is on the right.
    choisirClasse(QStringLiteral("Allergies et intolérances"));
    choisir(p->lstAssocies, QStringLiteral("Rhinite allergique"));
    p->bUnAssign->click();
    const TParametres k = {{QStringLiteral(":k"), asthme}};
    const TParametres o = {{QStringLiteral(":o"), autre}};
    // doubles counts the patients who have both items. The merge leaves one row each for them, so
    // the expected total is the sum minus doubles. For example, 5 + 3 with 1 shared patient gives
    // 7.
    const int patientsAsthme = compter(QStringLiteral("ANT_ANTECEDENT_PATIENT"),
                                       QStringLiteral("code_antecedent = :k"), k);
    const int patientsAutre = compter(QStringLiteral("ANT_ANTECEDENT_PATIENT"),
                                      QStringLiteral("code_antecedent = :o"), o);
    const int doubles =
        compter(QStringLiteral("ANT_ANTECEDENT_PATIENT"),
                QStringLiteral("code_antecedent = :o AND code_patient IN (SELECT code_patient FROM "
                               "ANT_ANTECEDENT_PATIENT WHERE code_antecedent = :k)"),
                {{QStringLiteral(":o"), autre}, {QStringLiteral(":k"), asthme}});

    // The kept item is selected in the class list (left), the obsolete one in the unclassified
    // list (right).
    choisirClasse(kPneumo);
    choisir(p->lstAssocies, QStringLiteral("Asthme"));
    choisir(p->lstDivers, QStringLiteral("Rhinite allergique"));
    // Declining the confirmation leaves the obsolete item's patient rows as they were.
    messages().reponses.enqueue(MsgResultat::Non);
    p->bAtcdFusionner->click();
    QCOMPARE(compter(QStringLiteral("ANT_ANTECEDENT_PATIENT"),
                     QStringLiteral("code_antecedent = :o"), o),
             patientsAutre);
    QCOMPARE(messages().messages.last().icone, IconeMessage::Question);
    QCOMPARE(messages().textes().last(),
             QStringLiteral("Attention, la fusion d'antécédent peut géner les utilisateurs "
                            "faisant fonctionner Salvío.\r\nIl est préférable d'effectuer cette "
                            "tâche lors d'une période de faible activité.\r\n\r\nATTENTION : "
                            "L'opération est immédiate et irréversible !\r\nVoulez-vous quand même "
                            "poursuivre l'opération."));
    // On Oui the merge runs at once. Afterwards the progress label is hidden but keeps its final
    // text.
    messages().reponses.enqueue(MsgResultat::Oui);
    p->bAtcdFusionner->click();
    QVERIFY(!p->labelProgres->isVisible());
    QCOMPARE(p->labelProgres->text(), QStringLiteral("Terminé "));
    QCOMPARE(compter(QStringLiteral("ANT_ANTECEDENT_PATIENT"),
                     QStringLiteral("code_antecedent = :o"), o),
             0);
    QCOMPARE(compter(QStringLiteral("ANT_ANTECEDENT_PATIENT"),
                     QStringLiteral("code_antecedent = :k"), k),
             patientsAsthme + patientsAutre - doubles);
    // No comment row is left on the obsolete item either.
    QCOMPARE(compter(QStringLiteral("ANT_COMMENTAIRE_PATIENT"),
                     QStringLiteral("code_antecedent = :o"), o),
             0);
    // The obsolete item stays, unused: it can now be deleted.
    messages().reponses.enqueue(MsgResultat::Oui);
    p->bAtcdSupprimer->click();
    QCOMPARE(code(QStringLiteral("Rhinite allergique")), 0);
    QVERIFY(messages().erreurs.isEmpty());

    // Merging a new item is refused until it is stored.
    messages().saisies.enqueue({1, QStringLiteral("Rhinite")});
    p->bAtcdNouveau->click();
    choisir(p->lstAssocies, QStringLiteral("Asthme"));
    choisir(p->lstDivers, QStringLiteral("Rhinite"));
    messages().vider();
    p->bAtcdFusionner->click();
    QCOMPARE(messages().textes(),
             QStringList{"Un antécédent nouveau doit d'abord être enregistré (Appliquer) pour "
                         "pouvoir être fusionné."});
}

// Another station deleted the obsolete item after the page read it: the merge says so and
// changes nothing.
void TestOptAntecedent::fusionSupprimeAilleurs() {
    if (!ouvrirBase())
        return;
    TfOptAntecedent* p = ouvrirPage();
    deverrouiller();
    // Code read while the item still exists, to delete it behind the page's back.
    const int goutte = code(QStringLiteral("Goutte"));
    choisirClasse(QStringLiteral("Endocrinologie - Métabolisme"));
    choisir(p->lstAssocies, QStringLiteral("Goutte"));
    p->bUnAssign->click();
    // The page's lists still show Goutte as unclassified, so it can be selected as the obsolete
    // item.
    choisirClasse(kPneumo);
    choisir(p->lstAssocies, QStringLiteral("Asthme"));
    choisir(p->lstDivers, QStringLiteral("Goutte"));
    // Removes the item from the base directly, as if from another station: its patient rows are
    // moved off its code, then its links and its row are deleted.
    cnx().Execute(QStringLiteral("UPDATE ANT_ANTECEDENT_PATIENT SET code_antecedent = 999999 "
                                 "WHERE code_antecedent = :c"),
                  false, {{QStringLiteral(":c"), goutte}});
    cnx().Execute(QStringLiteral("DELETE FROM ANT_TC_ANTECEDENT_CLASSE WHERE code_antecedent = :c"),
                  false, {{QStringLiteral(":c"), goutte}});
    cnx().Execute(QStringLiteral("DELETE FROM ANT_ANTECEDENT WHERE code_antecedent = :c"), false,
                  {{QStringLiteral(":c"), goutte}});
    // A history row still naming it (written by a station that had not seen the deletion).
    cnx().Execute(QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                                 "code_antecedent, code_patient) VALUES (900100, :c, 800100)"),
                  false, {{QStringLiteral(":c"), goutte}});
    // A snapshot of every patient row, used to prove that the failed merge wrote nothing.
    const QString avant =
        lignes(QStringLiteral("SELECT code_antecedent, code_patient FROM "
                              "ANT_ANTECEDENT_PATIENT ORDER BY "
                              "code_antecedent_patient"),
               {QStringLiteral("code_antecedent"), QStringLiteral("code_patient")})
            .join(QLatin1Char(';'));
    messages().reponses.enqueue(MsgResultat::Oui);
    p->bAtcdFusionner->click();
    // Exactly one error is reported, located in the merge and carrying the initialisation-stage
    // text. QVERIFY2 prints the actual text if it differs.
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs.first().emplacement, QStringLiteral("TCAntecedents.Fusionner"));
    QVERIFY2(messages().erreurs.first().texte.endsWith(
                 QStringLiteral("Exception losr de la fusion - étape : initalisation\r\nUn des "
                                "deux antécédents n'existe plus : il a été supprimé depuis un "
                                "autre poste. Rien n'a été modifié.")),
             qPrintable(messages().erreurs.first().texte));
    // The progress label is hidden again after the failure.
    QVERIFY(!p->labelProgres->isVisible());
    QCOMPARE(lignes(QStringLiteral("SELECT code_antecedent, code_patient FROM "
                                   "ANT_ANTECEDENT_PATIENT ORDER BY code_antecedent_patient"),
                    {QStringLiteral("code_antecedent"), QStringLiteral("code_patient")})
                 .join(QLatin1Char(';')),
             avant);
    // The failure leaves no transaction open on the connection.
    QVERIFY(!cnx().DansTransaction());
}

// Generates main, which runs every slot once per data row.
QTEST_MAIN(TestOptAntecedent)
#include "tst_optantecedent.moc"
