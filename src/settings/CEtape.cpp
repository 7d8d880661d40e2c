/*
 * Holds a doctor's sequence of consultation steps. TCEtape is one step type together with seven
 * window placements named after it. TCEtapes keeps up to NombreEtapes owned steps in slots, loaded
 * from and saved to the "EtapesConsultation" option as type numbers joined by ';'.
 * TCDeroulementConsultation copies the types and three NTO counts out of the options for editing.
 * On Sauver it refills the slots, reusing existing steps of the same type so their loaded
 * placements are kept, saves the steps, then writes the counts.
 */
#include "settings/CEtape.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "settings/COption.h"

#include <algorithm>
#include <vector>

namespace {
const QString kMnemonique = QStringLiteral("EtapesConsultation");
} // namespace

// --- TCEtape -----------------------------------------------------------------------------------

TCEtape::TCEtape(int typeEtape) : type(typeEtape) {
    // The sa window gets a default size of 350 by 175; the other placements keep their own
    // defaults.
    sa.largeur = 350;
    sa.hauteur = 175;
    const QString suffixe = QString::number(type);
    // These names follow the order of Positions(), seven entries each, so reordering one list
    // without the other misnames windows. For type 2 the first name is "signaletique2".
    const char* noms[] = {"signaletique", "consultation", "ordonnance", "antecedent",
                          "synthese",     "sa",           "historique"};
    const QList<TCPositionFenetre*> positions = Positions();
    for (int i = 0; i < positions.size(); ++i)
        positions[i]->nom_fenetre = QString::fromLatin1(noms[i]) + suffixe;
}

QList<TCPositionFenetre*> TCEtape::Positions() {
    // The pointers point into this step and are valid only while it lives.
    return {&signaletique, &consultation, &ordonnance, &antecedent, &synthese, &sa, &historique};
}

QString TCEtape::Libelle() const {
    return LibelleType(type);
}

QString TCEtape::LibelleType(int type) {
    // Types 1 to 5 have a label; any other value is "inconnue".
    switch (type) {
    case 1:
        return QStringLiteral("Signalétique");
    case 2:
        return QStringLiteral("Consultation");
    case 3:
        return QStringLiteral("Ordonnance");
    case 4:
        return QStringLiteral("Antécédent");
    case 5:
        return QStringLiteral("Synthese");
    default:
        return QStringLiteral("inconnue");
    }
}

QString TCEtape::LibelleAjout(int type) {
    // Only type 5 differs from LibelleType, by its accented spelling; a type outside 1 to 5 gives
    // an empty string.
    return type == 5 ? QStringLiteral("Synthèse")
                     : (type >= 1 && type <= 4 ? LibelleType(type) : QString());
}

// --- TCEtapes ----------------------------------------------------------------------------------

TCEtapes::TCEtapes(TCConnexion& connexion) : m_connexion(connexion) {
    // A new set of steps starts with a single consultation step (type 2).
    m_etapes[0] = std::make_unique<TCEtape>(2);
}

bool TCEtapes::Charger(int codeMedecin) {
    const QString lieu = QStringLiteral("TCEtapes.Charger");
    // The doctor's code is kept before loading, so Sauver writes for this doctor even if the load
    // fails.
    code_medecin = codeMedecin;
    Vider();
    return ExecuterUnite(m_connexion, lieu, lieu,
                         QStringLiteral("Une erreur est survenue au chargements de la "
                                        "configuration du déroulement de la consultation."
                                        "\r\nErr : "),
                         true, [&] { lire(codeMedecin); });
}

void TCEtapes::lire(int codeMedecin) {
    TCOptionItem option(m_connexion);
    option.Charger(codeMedecin, kMnemonique, true);
    code_param_medecin = option.code_param_medecin;
    QStringList parties;
    // Both spaces and ';' separate the parts, so "2;3" and "2 3" read the same.
    StrMan().Split(option.valeur_chaine, parties, TJeuCaracteres::de(QStringLiteral(" ;")));
    if (parties.isEmpty())
        parties.append(QStringLiteral("2"));
    QList<TCPositionFenetre*> positions;
    for (int j = 0; j < parties.size() && j < NombreEtapes; ++j) {
        // A part that is not an integer leaves its slot empty. With "2;x;3", slots 0 and 2 are
        // filled, but Count stops at the empty slot 1 and gives 1. Parts beyond NombreEtapes are
        // ignored.
        if (!EstEntier(parties[j]))
            continue;
        m_etapes[j] = std::make_unique<TCEtape>(parties[j].toInt());
        positions += m_etapes[j]->Positions();
    }
    // Every placement of every step in one query.
    TCPositionFenetre::ChargerPlusieurs(m_connexion, positions, codeMedecin, false);
}

int TCEtapes::Count() {
    // An empty first slot is refilled with a consultation step, so Count is never 0, and it then
    // gives 1 whatever the later slots hold.
    if (!m_etapes[0]) {
        m_etapes[0] = std::make_unique<TCEtape>(2);
        return 1;
    }
    int n = 0;
    // Only the leading run of filled slots is counted.
    while (n < NombreEtapes && m_etapes[n])
        ++n;
    return n;
}

QString TCEtapes::FormeStockee() {
    QStringList types;
    // For example, steps of types 1, 2 and 3 give "1;2;3".
    const int n = Count();
    for (int i = 0; i < n; ++i)
        types.append(QString::number(m_etapes[i]->type));
    return types.join(QLatin1Char(';'));
}

bool TCEtapes::Sauver() {
    TCOptionItem option(m_connexion, code_param_medecin, kMnemonique, code_medecin, 0,
                        FormeStockee());
    // Whether the row is new must be read before Sauver, which sets the key.
    const bool nouveau = code_param_medecin <= 0;
    if (!option.Sauver(true))
        return false;
    code_param_medecin = option.code_param_medecin;
    // A newly given key is registered with m_garde, so a unit that rolls back sets it back to 0
    // and the next Sauver inserts the row again.
    if (nouveau)
        m_connexion.CleAZeroAuRetourArriere(code_param_medecin, m_garde);
    return true;
}

void TCEtapes::DefinirEtape(int index, std::unique_ptr<TCEtape> etape) {
    // at() throws std::out_of_range for an index outside the slots.
    m_etapes.at(index) = std::move(etape);
}

std::unique_ptr<TCEtape> TCEtapes::Prendre(int index) {
    // The slot is left empty.
    return std::move(m_etapes.at(index));
}

void TCEtapes::Vider() {
    for (auto& e : m_etapes)
        e.reset();
}

// --- TCDeroulementConsultation ---------------------------------------------------------------

int TCDeroulementConsultation::DansIntervalle(int valeur) {
    // Values outside 0 to NtoMaximum, such as -1, become 0.
    return valeur >= 0 && valeur <= NtoMaximum ? valeur : 0;
}

bool TCDeroulementConsultation::Charger() {
    types.clear();
    TCEtapes& etapes = m_options.Etapes;
    // Count can create the first step if the slot is empty, so the list of types always has at
    // least one entry.
    const int n = etapes.Count();
    for (int i = 0; i < n; ++i)
        types.append(etapes.Etape(i)->type);
    ntoConsultation = DansIntervalle(m_options.NtoConsultation);
    ntoOrdonnance = DansIntervalle(m_options.NtoOrdonnance);
    ntoSynthese = DansIntervalle(m_options.NtoSynthese);
    return true;
}

bool TCDeroulementConsultation::Sauver(bool avecTransaction) {
    TCEtapes& etapes = m_options.Etapes;
    // Every step is taken out first, which empties every slot. Steps that are not reused are
    // destroyed when the function returns.
    std::vector<std::unique_ptr<TCEtape>> anciennes;
    for (int i = 0; i < TCEtapes::NombreEtapes; ++i)
        if (etapes.Etape(i))
            anciennes.push_back(etapes.Prendre(i));
    for (int i = 0; i < types.size() && i < TCEtapes::NombreEtapes; ++i) {
        // A step that has been reused is left as a null pointer, hence the check. With types 2 and
        // 2, the first gets the old type-2 step and the second a new one.
        auto meme = std::find_if(anciennes.begin(), anciennes.end(),
                                 [&](const auto& e) { return e && e->type == types[i]; });
        // Slots beyond the number of types stay empty because all of them were emptied above.
        etapes.DefinirEtape(i, meme != anciennes.end() ? std::move(*meme)
                                                       : std::make_unique<TCEtape>(types[i]));
    }
    // The counts go into the options only after the steps have been saved.
    if (!etapes.Sauver())
        return false;
    m_options.NtoConsultation = ntoConsultation;
    m_options.NtoOrdonnance = ntoOrdonnance;
    m_options.NtoSynthese = ntoSynthese;
    const QString lieu = QStringLiteral("TfOptConsultation.Valider");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegarde de certains paramètres.\r\nErr : "),
        avecTransaction, [this] { sauverNombres(); });
}

void TCDeroulementConsultation::sauverNombres() {
    const std::pair<const char*, int> nombres[] = {{"NTO_CONSULTATION", ntoConsultation},
                                                   {"NTO_ORDONNANCE", ntoOrdonnance},
                                                   {"NTO_SYNTHESE", ntoSynthese}};
    for (const auto& [mnemonique, valeur] : nombres) {
        TCOptionItem item(m_connexion);
        // When no row exists yet, a new row (key 0) is prepared for this doctor and this mnemonic.
        if (!item.Charger(m_options.code_medecin, QString::fromLatin1(mnemonique), false)) {
            item.code_param_medecin = 0;
            item.mnemonique = QString::fromLatin1(mnemonique);
            item.code_medecin = m_options.code_medecin;
        }
        item.valeur_num = valeur;
        Exiger(item.Sauver(false));
    }
}
