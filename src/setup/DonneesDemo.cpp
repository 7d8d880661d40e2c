/*
 * Builds fixed lists of demo data from literals: a table of postal-code and town pairs, and
 * pipe-separated strings of surnames, first names, streets, history items, professions and
 * consultation-note fragments. Each accessor builds its list once, in a function-local static, the
 * first time it is called, and then returns a const reference to that same object on every later
 * call. Town names go through MajusculesSansAccents when the town list is built, while every other
 * list keeps its accents and case exactly as written. The word lists are cut into entries by a
 * helper that splits on '|' alone, so entries may contain spaces, commas, hyphens and apostrophes
 * but never a pipe.
 */
#include "setup/DonneesDemo.h"

namespace DonneesDemo {

namespace {

// Postal code and town, several towns per line.
const char* const kVilles[][2] = {
    {"01000", "Bourg-en-Bresse"},
    {"01100", "Oyonnax"},
    {"01500", "Ambérieu-en-Bugey"},
    {"01300", "Belley"},
    {"02000", "Laon"},
    {"02100", "Saint-Quentin"},
    {"02200", "Soissons"},
    {"02400", "Château-Thierry"},
    {"03000", "Moulins"},
    {"03100", "Montluçon"},
    {"03200", "Vichy"},
    {"04000", "Digne-les-Bains"},
    {"04100", "Manosque"},
    {"05000", "Gap"},
    {"05100", "Briançon"},
    {"06000", "Nice"},
    {"06400", "Cannes"},
    {"06600", "Antibes"},
    {"06130", "Grasse"},
    {"06500", "Menton"},
    {"07000", "Privas"},
    {"07100", "Annonay"},
    {"07200", "Aubenas"},
    {"08000", "Charleville-Mézières"},
    {"08200", "Sedan"},
    {"09000", "Foix"},
    {"09100", "Pamiers"},
    {"10000", "Troyes"},
    {"11000", "Carcassonne"},
    {"11100", "Narbonne"},
    {"11400", "Castelnaudary"},
    {"12000", "Rodez"},
    {"12100", "Millau"},
    {"12200", "Villefranche-de-Rouergue"},
    {"13001", "Marseille"},
    {"13002", "Marseille"},
    {"13004", "Marseille"},
    {"13005", "Marseille"},
    {"13006", "Marseille"},
    {"13007", "Marseille"},
    {"13008", "Marseille"},
    {"13009", "Marseille"},
    {"13012", "Marseille"},
    {"13013", "Marseille"},
    {"13100", "Aix-en-Provence"},
    {"13200", "Arles"},
    {"13500", "Martigues"},
    {"13400", "Aubagne"},
    {"13300", "Salon-de-Provence"},
    {"13800", "Istres"},
    {"14000", "Caen"},
    {"14400", "Bayeux"},
    {"14100", "Lisieux"},
    {"14600", "Honfleur"},
    {"15000", "Aurillac"},
    {"15100", "Saint-Flour"},
    {"16000", "Angoulême"},
    {"16100", "Cognac"},
    {"17000", "La Rochelle"},
    {"17300", "Rochefort"},
    {"17100", "Saintes"},
    {"17200", "Royan"},
    {"18000", "Bourges"},
    {"18100", "Vierzon"},
    {"19000", "Tulle"},
    {"19100", "Brive-la-Gaillarde"},
    {"19200", "Ussel"},
    {"20000", "Ajaccio"},
    {"20200", "Bastia"},
    {"20250", "Corte"},
    {"20137", "Porto-Vecchio"},
    {"21000", "Dijon"},
    {"21200", "Beaune"},
    {"21500", "Montbard"},
    {"22000", "Saint-Brieuc"},
    {"22300", "Lannion"},
    {"22100", "Dinan"},
    {"22200", "Guingamp"},
    {"23000", "Guéret"},
    {"24000", "Périgueux"},
    {"24100", "Bergerac"},
    {"24200", "Sarlat-la-Canéda"},
    {"25000", "Besançon"},
    {"25200", "Montbéliard"},
    {"25300", "Pontarlier"},
    {"26000", "Valence"},
    {"26200", "Montélimar"},
    {"26100", "Romans-sur-Isère"},
    {"27000", "Évreux"},
    {"27200", "Vernon"},
    {"27400", "Louviers"},
    {"28000", "Chartres"},
    {"28100", "Dreux"},
    {"28200", "Châteaudun"},
    {"29000", "Quimper"},
    {"29200", "Brest"},
    {"29600", "Morlaix"},
    {"29900", "Concarneau"},
    {"30000", "Nîmes"},
    {"30100", "Alès"},
    {"30200", "Bagnols-sur-Cèze"},
    {"31000", "Toulouse"},
    {"31400", "Toulouse"},
    {"31500", "Toulouse"},
    {"31770", "Colomiers"},
    {"31600", "Muret"},
    {"31800", "Saint-Gaudens"},
    {"31700", "Blagnac"},
    {"31170", "Tournefeuille"},
    {"32000", "Auch"},
    {"32100", "Condom"},
    {"33000", "Bordeaux"},
    {"33800", "Bordeaux"},
    {"33700", "Mérignac"},
    {"33600", "Pessac"},
    {"33500", "Libourne"},
    {"33120", "Arcachon"},
    {"33400", "Talence"},
    {"34000", "Montpellier"},
    {"34070", "Montpellier"},
    {"34500", "Béziers"},
    {"34200", "Sète"},
    {"34400", "Lunel"},
    {"34300", "Agde"},
    {"35000", "Rennes"},
    {"35200", "Rennes"},
    {"35400", "Saint-Malo"},
    {"35300", "Fougères"},
    {"35500", "Vitré"},
    {"36000", "Châteauroux"},
    {"36100", "Issoudun"},
    {"37000", "Tours"},
    {"37400", "Amboise"},
    {"37500", "Chinon"},
    {"37300", "Joué-lès-Tours"},
    {"38000", "Grenoble"},
    {"38100", "Grenoble"},
    {"38200", "Vienne"},
    {"38500", "Voiron"},
    {"38300", "Bourgoin-Jallieu"},
    {"38130", "Échirolles"},
    {"39000", "Lons-le-Saunier"},
    {"39100", "Dole"},
    {"39200", "Saint-Claude"},
    {"40000", "Mont-de-Marsan"},
    {"40100", "Dax"},
    {"41000", "Blois"},
    {"41100", "Vendôme"},
    {"41200", "Romorantin-Lanthenay"},
    {"42000", "Saint-Étienne"},
    {"42100", "Saint-Étienne"},
    {"42300", "Roanne"},
    {"42600", "Montbrison"},
    {"43000", "Le Puy-en-Velay"},
    {"43200", "Yssingeaux"},
    {"44000", "Nantes"},
    {"44100", "Nantes"},
    {"44300", "Nantes"},
    {"44600", "Saint-Nazaire"},
    {"44500", "La Baule-Escoublac"},
    {"44400", "Rezé"},
    {"44110", "Châteaubriant"},
    {"45000", "Orléans"},
    {"45200", "Montargis"},
    {"45500", "Gien"},
    {"45300", "Pithiviers"},
    {"46000", "Cahors"},
    {"46100", "Figeac"},
    {"47000", "Agen"},
    {"47300", "Villeneuve-sur-Lot"},
    {"47200", "Marmande"},
    {"48000", "Mende"},
    {"49000", "Angers"},
    {"49100", "Angers"},
    {"49300", "Cholet"},
    {"49400", "Saumur"},
    {"50000", "Saint-Lô"},
    {"50100", "Cherbourg-en-Cotentin"},
    {"50400", "Granville"},
    {"50300", "Avranches"},
    {"50200", "Coutances"},
    {"51000", "Châlons-en-Champagne"},
    {"51100", "Reims"},
    {"51200", "Épernay"},
    {"51300", "Vitry-le-François"},
    {"52000", "Chaumont"},
    {"52200", "Langres"},
    {"52100", "Saint-Dizier"},
    {"53000", "Laval"},
    {"53100", "Mayenne"},
    {"53200", "Château-Gontier"},
    {"54000", "Nancy"},
    {"54300", "Lunéville"},
    {"54200", "Toul"},
    {"54400", "Longwy"},
    {"55000", "Bar-le-Duc"},
    {"55100", "Verdun"},
    {"55200", "Commercy"},
    {"56000", "Vannes"},
    {"56100", "Lorient"},
    {"56300", "Pontivy"},
    {"56400", "Auray"},
    {"57000", "Metz"},
    {"57100", "Thionville"},
    {"57600", "Forbach"},
    {"57200", "Sarreguemines"},
    {"58000", "Nevers"},
    {"58200", "Cosne-Cours-sur-Loire"},
    {"59000", "Lille"},
    {"59800", "Lille"},
    {"59100", "Roubaix"},
    {"59200", "Tourcoing"},
    {"59140", "Dunkerque"},
    {"59300", "Valenciennes"},
    {"59500", "Douai"},
    {"59400", "Cambrai"},
    {"59600", "Maubeuge"},
    {"59650", "Villeneuve-d'Ascq"},
    {"60000", "Beauvais"},
    {"60200", "Compiègne"},
    {"60300", "Senlis"},
    {"60100", "Creil"},
    {"61000", "Alençon"},
    {"61200", "Argentan"},
    {"61100", "Flers"},
    {"62000", "Arras"},
    {"62100", "Calais"},
    {"62200", "Boulogne-sur-Mer"},
    {"62300", "Lens"},
    {"62400", "Béthune"},
    {"62500", "Saint-Omer"},
    {"63000", "Clermont-Ferrand"},
    {"63100", "Clermont-Ferrand"},
    {"63200", "Riom"},
    {"63300", "Thiers"},
    {"63500", "Issoire"},
    {"64000", "Pau"},
    {"64100", "Bayonne"},
    {"64200", "Biarritz"},
    {"64600", "Anglet"},
    {"64400", "Oloron-Sainte-Marie"},
    {"65000", "Tarbes"},
    {"65100", "Lourdes"},
    {"66000", "Perpignan"},
    {"66500", "Prades"},
    {"66400", "Céret"},
    {"67000", "Strasbourg"},
    {"67100", "Strasbourg"},
    {"67200", "Strasbourg"},
    {"67500", "Haguenau"},
    {"67600", "Sélestat"},
    {"67700", "Saverne"},
    {"67120", "Molsheim"},
    {"68000", "Colmar"},
    {"68100", "Mulhouse"},
    {"68200", "Mulhouse"},
    {"68500", "Guebwiller"},
    {"68300", "Saint-Louis"},
    {"69001", "Lyon"},
    {"69002", "Lyon"},
    {"69003", "Lyon"},
    {"69004", "Lyon"},
    {"69005", "Lyon"},
    {"69006", "Lyon"},
    {"69007", "Lyon"},
    {"69008", "Lyon"},
    {"69009", "Lyon"},
    {"69100", "Villeurbanne"},
    {"69200", "Vénissieux"},
    {"69400", "Villefranche-sur-Saône"},
    {"69300", "Caluire-et-Cuire"},
    {"70000", "Vesoul"},
    {"70200", "Lure"},
    {"70100", "Gray"},
    {"71000", "Mâcon"},
    {"71100", "Chalon-sur-Saône"},
    {"71200", "Le Creusot"},
    {"71400", "Autun"},
    {"71300", "Montceau-les-Mines"},
    {"72000", "Le Mans"},
    {"72100", "Le Mans"},
    {"72200", "La Flèche"},
    {"72300", "Sablé-sur-Sarthe"},
    {"73000", "Chambéry"},
    {"73100", "Aix-les-Bains"},
    {"73200", "Albertville"},
    {"74000", "Annecy"},
    {"74200", "Thonon-les-Bains"},
    {"74100", "Annemasse"},
    {"74300", "Cluses"},
    {"74400", "Chamonix-Mont-Blanc"},
    {"75001", "Paris"},
    {"75002", "Paris"},
    {"75003", "Paris"},
    {"75004", "Paris"},
    {"75005", "Paris"},
    {"75006", "Paris"},
    {"75007", "Paris"},
    {"75008", "Paris"},
    {"75009", "Paris"},
    {"75010", "Paris"},
    {"75011", "Paris"},
    {"75012", "Paris"},
    {"75013", "Paris"},
    {"75014", "Paris"},
    {"75015", "Paris"},
    {"75016", "Paris"},
    {"75017", "Paris"},
    {"75018", "Paris"},
    {"75019", "Paris"},
    {"75020", "Paris"},
    {"76000", "Rouen"},
    {"76100", "Rouen"},
    {"76600", "Le Havre"},
    {"76200", "Dieppe"},
    {"76400", "Fécamp"},
    {"76500", "Elbeuf"},
    {"77000", "Melun"},
    {"77100", "Meaux"},
    {"77300", "Fontainebleau"},
    {"77500", "Chelles"},
    {"77160", "Provins"},
    {"78000", "Versailles"},
    {"78100", "Saint-Germain-en-Laye"},
    {"78120", "Rambouillet"},
    {"78200", "Mantes-la-Jolie"},
    {"78300", "Poissy"},
    {"79000", "Niort"},
    {"79300", "Bressuire"},
    {"79200", "Parthenay"},
    {"80000", "Amiens"},
    {"80100", "Abbeville"},
    {"80200", "Péronne"},
    {"81000", "Albi"},
    {"81100", "Castres"},
    {"81600", "Gaillac"},
    {"82000", "Montauban"},
    {"82100", "Castelsarrasin"},
    {"82200", "Moissac"},
    {"83000", "Toulon"},
    {"83100", "Toulon"},
    {"83300", "Draguignan"},
    {"83600", "Fréjus"},
    {"83400", "Hyères"},
    {"83700", "Saint-Raphaël"},
    {"83170", "Brignoles"},
    {"84000", "Avignon"},
    {"84200", "Carpentras"},
    {"84100", "Orange"},
    {"84300", "Cavaillon"},
    {"84400", "Apt"},
    {"85000", "La Roche-sur-Yon"},
    {"85100", "Les Sables-d'Olonne"},
    {"85200", "Fontenay-le-Comte"},
    {"85300", "Challans"},
    {"86000", "Poitiers"},
    {"86100", "Châtellerault"},
    {"86200", "Loudun"},
    {"87000", "Limoges"},
    {"87100", "Limoges"},
    {"87200", "Saint-Junien"},
    {"88000", "Épinal"},
    {"88100", "Saint-Dié-des-Vosges"},
    {"88200", "Remiremont"},
    {"88800", "Vittel"},
    {"89000", "Auxerre"},
    {"89100", "Sens"},
    {"89200", "Avallon"},
    {"90000", "Belfort"},
    {"91000", "Évry-Courcouronnes"},
    {"91150", "Étampes"},
    {"91120", "Palaiseau"},
    {"91300", "Massy"},
    {"91100", "Corbeil-Essonnes"},
    {"92000", "Nanterre"},
    {"92100", "Boulogne-Billancourt"},
    {"92200", "Neuilly-sur-Seine"},
    {"92130", "Issy-les-Moulineaux"},
    {"92400", "Courbevoie"},
    {"92500", "Rueil-Malmaison"},
    {"92160", "Antony"},
    {"92700", "Colombes"},
    {"93000", "Bobigny"},
    {"93200", "Saint-Denis"},
    {"93100", "Montreuil"},
    {"93300", "Aubervilliers"},
    {"93500", "Pantin"},
    {"94000", "Créteil"},
    {"94300", "Vincennes"},
    {"94400", "Vitry-sur-Seine"},
    {"94200", "Ivry-sur-Seine"},
    {"94100", "Saint-Maur-des-Fossés"},
    {"95000", "Cergy"},
    {"95100", "Argenteuil"},
    {"95300", "Pontoise"},
    {"95200", "Sarcelles"},
    {"95880", "Enghien-les-Bains"},
    {"97110", "Pointe-à-Pitre"},
    {"97100", "Basse-Terre"},
    {"97200", "Fort-de-France"},
    {"97300", "Cayenne"},
    {"97400", "Saint-Denis"},
    {"97410", "Saint-Pierre"},
};

// Turns one pipe-separated literal into a list, in the order the entries appear, for example
// "Jean|Pierre" gives {"Jean", "Pierre"}.
QStringList liste(const char* texte) {
    // The bytes are read as UTF-8, so accented letters in the literals come out right only if the
    // source file is saved as UTF-8. split keeps empty parts by default, so a doubled or trailing
    // '|' would add an empty entry, and an empty literal would give a one-element list holding an
    // empty string.
    return QString::fromUtf8(texte).split(QLatin1Char('|'));
}

} // namespace

// Strips accents and upper-cases by decomposing each letter into a base letter plus combining
// marks and then dropping the marks. For example, "Châteaubriant" becomes "Cha" + circumflex mark
// + "teaubriant", loses the mark, and ends as "CHATEAUBRIANT". Spaces, hyphens and apostrophes
// pass through unchanged.
QString MajusculesSansAccents(const QString& texte) {
    // Normalization form D splits precomposed letters such as "é" into "e" followed by a combining
    // acute accent. Without this step the accent would be part of a single character and could not
    // be filtered out on its own.
    const QString decompose = texte.normalized(QString::NormalizationForm_D);
    QString resultat;
    // The decomposed length is an upper bound on what the loop can append, because the loop only
    // ever drops characters. The one later growth comes from the OE replacements.
    resultat.reserve(decompose.size());
    // Combining accents have the Mark_NonSpacing category, so skipping exactly that category keeps
    // every base letter and every punctuation mark. Letters that form D does not split, such as
    // "Æ", stay as they are.
    for (const QChar c : decompose)
        if (c.category() != QChar::Mark_NonSpacing)
            resultat.append(c);
    // "Œ" and "œ" are ligatures, not accented letters, so form D leaves them whole and the mark
    // filter cannot touch them. They are spelled out here instead, so "Reflux gastro-œsophagien"
    // ends as "REFLUX GASTRO-OESOPHAGIEN".
    resultat.replace(QStringLiteral("Œ"), QStringLiteral("OE"));
    resultat.replace(QStringLiteral("œ"), QStringLiteral("oe"));
    // Upper-casing comes last, after the marks are gone, so "oe" from the line above also becomes
    // "OE".
    return resultat.toUpper();
}

// Returns the town table as Ville values, in table order, with the postal code unchanged and the
// name upper-cased without accents. For example, {"97110", "Pointe-à-Pitre"} gives {"97110",
// "POINTE-A-PITRE"}.
const QList<Ville>& Villes() {
    // A static initialized from an immediately called lambda runs its body once. C++ guarantees
    // that this single initialization holds even when several threads make the first call
    // together. After that, the list is shared and read-only.
    static const QList<Ville> villes = [] {
        QList<Ville> v;
        // Range-for over the two-dimensional array visits every row, and the loop does not merge
        // duplicates. A town with several postal codes, such as Marseille or Paris, gives one
        // entry per code, and a name used in two places, such as Saint-Denis, appears twice.
        for (const auto& ligne : kVilles)
            v.append({QString::fromLatin1(ligne[0]),
                      MajusculesSansAccents(QString::fromUtf8(ligne[1]))});
        // Postal codes are kept as strings, not numbers, so leading zeros such as the one in
        // "01000" survive. fromLatin1 is enough for them because they hold only digits.
        return v;
    }();
    // The reference stays valid for the rest of the program, because it points to the
    // function-local static.
    return villes;
}

// Surnames keep their original case, accents and spacing, unlike town names, so entries such as
// "Le Gall", "N'Diaye" and "Da Silva" come out as written.
const QStringList& NomsDeFamille() {
    // Built once on first call. Splitting on '|' alone is what lets multi-word and apostrophe
    // names stay single entries.
    static const QStringList l = liste(
        "Martin|Bernard|Thomas|Petit|Robert|Richard|Durand|Dubois|Moreau|Laurent|Simon|Michel|"
        "Lefebvre|Leroy|Roux|David|Bertrand|Morel|Fournier|Girard|Bonnet|Dupont|Lambert|Fontaine|"
        "Rousseau|Vincent|Muller|Lefèvre|Faure|André|Mercier|Blanc|Guérin|Boyer|Garnier|"
        "Chevalier|François|Legrand|Gauthier|Garcia|Perrin|Robin|Clément|Morin|Nicolas|Henry|"
        "Roussel|Mathieu|Gautier|Masson|Marchand|Duval|Denis|Dumont|Marie|Lemaire|Noël|Meyer|"
        "Dufour|Meunier|Brun|Blanchard|Giraud|Joly|Rivière|Lucas|Brunet|Gaillard|Barbier|Arnaud|"
        "Martinez|Gérard|Roche|Renard|Schmitt|Roy|Leroux|Colin|Vidal|Caron|Picard|Roger|Fabre|"
        "Aubert|Lemoine|Renaud|Dumas|Lacroix|Olivier|Philippe|Bourgeois|Pierre|Benoît|Rey|"
        "Leclerc|Payet|Rolland|Leclercq|Guillaume|Lecomte|Lopez|Jean|Dupuy|Guillot|Hubert|Berger|"
        "Carpentier|Sanchez|Dupuis|Moulin|Louis|Deschamps|Huet|Vasseur|Perez|Boucher|Fleury|"
        "Royer|Klein|Jacquet|Adam|Paris|Poirier|Marty|Aubry|Guyot|Carré|Charles|Renault|"
        "Charpentier|Ménard|Maillard|Baron|Bertin|Bailly|Hervé|Schneider|Fernandez|Le Gall|"
        "Collet|Léger|Bouvier|Julien|Prévost|Millet|Perrot|Daniel|Le Roux|Cousin|Germain|Breton|"
        "Besson|Langlois|Rémy|Le Goff|Pelletier|Lévêque|Perrier|Leblanc|Barré|Lebrun|Marchal|"
        "Weber|Mallet|Hamon|Boulanger|Jacob|Monnier|Michaud|Rodriguez|Guichard|Gillet|Étienne|"
        "Grondin|Poulain|Tessier|Chevallier|Collin|Chauvin|Da Silva|Bouchet|Gay|Lemaître|Bénard|"
        "Maréchal|Humbert|Reynaud|Antoine|Hoarau|Perret|Barthélemy|Cordier|Pichon|Lejeune|"
        "Gilbert|Lamy|Delaunay|Pasquier|Carlier|Laporte|Tanguy|Kerbrat|Le Bihan|Goasdoué|"
        "Etcheverry|Irigoyen|Bianchi|Santoni|N'Diaye|Traoré|Nguyen|Benali|Haddad|Ferreira");
    // Every call returns the same list object.
    return l;
}

// Male first names, kept separate from the female list so a caller can choose by sex. Hyphenated
// compounds such as "Jean-Pierre" are single entries because only '|' separates entries.
const QStringList& PrenomsMasculins() {
    // Built once, with accents such as "Léo" or "Kévin" kept as written.
    static const QStringList l = liste(
        "Jean|Pierre|Michel|André|Philippe|Alain|Jacques|Bernard|Daniel|Patrick|Nicolas|"
        "Christophe|Stéphane|Laurent|Julien|Thomas|Lucas|Hugo|Louis|Gabriel|Arthur|Jules|Léo|"
        "Raphaël|Nathan|Paul|Antoine|Maxime|Alexandre|Romain|Sébastien|Olivier|Frédéric|David|"
        "Éric|François|Guillaume|Mathieu|Vincent|Yves|Gérard|Claude|René|Marcel|Henri|Théo|Adam|"
        "Noah|Enzo|Mathis|Clément|Baptiste|Quentin|Kévin|Damien|Benoît|Cédric|Fabrice|Thierry|"
        "Jean-Pierre|Jean-Claude|Jean-Marc|Pascal|Didier|Serge|Gilles|Hervé|Lionel|Xavier");
    // Every call returns the same list object.
    return l;
}

// Female first names, the counterpart of PrenomsMasculins. Compounds such as "Marie-Claire" and
// "Anne-Sophie" are single entries.
const QStringList& PrenomsFeminins() {
    // Built once. Some names, such as "Marie", appear both here and among the surnames, because
    // the lists are independent.
    static const QStringList l = liste(
        "Marie|Nathalie|Isabelle|Sylvie|Catherine|Françoise|Martine|Christine|Monique|Valérie|"
        "Sandrine|Stéphanie|Céline|Julie|Camille|Léa|Manon|Chloé|Emma|Jade|Louise|Alice|Lina|Rose|"
        "Anna|Inès|Sarah|Laura|Pauline|Marine|Aurélie|Émilie|Claire|Anne|Sophie|Caroline|Élodie|"
        "Virginie|Hélène|Jacqueline|Nicole|Jeanne|Simone|Denise|Madeleine|Odette|Yvette|Colette|"
        "Brigitte|Chantal|Véronique|Patricia|Corinne|Laetitia|Mathilde|Charlotte|Juliette|Zoé|"
        "Lucie|Agathe|Marie-Claire|Anne-Sophie|Marie-Thérèse|Geneviève|Bernadette|Josiane|Agnès");
    // Every call returns the same list object.
    return l;
}

// Street names without a house number. Each entry starts with its lower-case road type, such as
// "rue", "avenue", "chemin" or "lotissement", and may contain an apostrophe, as in "rue de
// l'Église".
const QStringList& Voies() {
    // Built once, from a literal split across several source lines. Adjacent string literals are
    // joined by the compiler before liste sees them, so each line must end with '|' to keep its
    // last street apart from the next line's first.
    static const QStringList l =
        liste("rue de la République|avenue Jean Jaurès|rue Victor Hugo|boulevard Gambetta|"
              "place de la Mairie|rue Pasteur|rue du Général de Gaulle|chemin des Vignes|"
              "allée des Tilleuls|rue des Écoles|impasse des Lilas|rue de la Gare|"
              "avenue de la Libération|rue Jules Ferry|rue du Moulin|route de Paris|rue Émile Zola|"
              "rue Voltaire|boulevard Carnot|rue de l'Église|rue des Acacias|avenue Foch|"
              "rue Nationale|quai de la Loire|rue du Château|rue des Jardins|rue de la Paix|"
              "avenue du Maréchal Leclerc|rue Anatole France|rue Jean Moulin|chemin du Stade|"
              "rue des Prés|lotissement Les Peupliers|résidence du Parc|rue Saint-Martin|"
              "rue de Verdun|cours Mirabeau|rue des Tanneurs|place du Marché|rue de Bretagne");
    // Every call returns the same list object.
    return l;
}

// Medical history labels, in ordinary sentence case with accents kept. Unlike town names, they are
// not passed through MajusculesSansAccents.
const QStringList& Antecedents() {
    // The last entry is split over two literals, "Intolérance au " and "lactose". The compiler
    // joins them into "Intolérance au lactose", and since there is no '|' between the two pieces
    // they stay one entry.
    static const QStringList l = liste(
        "Hypertension artérielle|Diabète de type 2|Diabète de type 1|Asthme|BPCO|Dyslipidémie|"
        "Hypothyroïdie|Hyperthyroïdie|Fibrillation auriculaire|Insuffisance cardiaque|"
        "Infarctus du myocarde|Angor stable|AVC ischémique|Accident ischémique transitoire|"
        "Migraine|Épilepsie|Dépression|Trouble anxieux généralisé|Insomnie chronique|"
        "Maladie de Parkinson|Maladie d'Alzheimer|Arthrose du genou|Arthrose de la hanche|"
        "Lombalgie chronique|Ostéoporose|Polyarthrite rhumatoïde|Goutte|"
        "Reflux gastro-œsophagien|Ulcère gastroduodénal|Maladie de Crohn|"
        "Rectocolite hémorragique|Lithiase biliaire|Cholécystectomie|Appendicectomie|"
        "Amygdalectomie|Hernie inguinale opérée|Prothèse totale de hanche|"
        "Prothèse totale de genou|Césarienne|Hystérectomie|Cancer du sein|"
        "Cancer de la prostate|Cancer colorectal|Mélanome|Insuffisance rénale chronique|"
        "Lithiase urinaire|Glaucome|Cataracte opérée|DMLA|Psoriasis|Eczéma atopique|"
        "Rhinite allergique|Allergie à la pénicilline|Tabagisme actif|Tabagisme sevré|"
        "Consommation excessive d'alcool|Obésité|Syndrome d'apnées du sommeil|Hépatite B|"
        "Hépatite C|Thrombose veineuse profonde|Embolie pulmonaire|"
        "Varices des membres inférieurs|Anémie ferriprive|Hypercholestérolémie familiale|"
        "Fracture du poignet|Fracture du col du fémur|Entorse de cheville|Tuberculose ancienne|"
        "Zona|Varicelle|Otites à répétition|Sinusite chronique|Endométriose|"
        "Syndrome des ovaires polykystiques|Ménopause|Hypertrophie bénigne de la prostate|"
        "Syndrome du canal carpien opéré|Allergie aux AINS|Allergie à l'iode|Intolérance au "
        "lactose");
    // Every call returns the same list object.
    return l;
}

// Occupation labels. They are written in the masculine form except for "Assistante maternelle",
// and none of them is normalized.
const QStringList& Professions() {
    // Built once from the joined literals. The apostrophes in "Chef d'entreprise" and "Demandeur
    // d'emploi" have no effect on the split.
    static const QStringList l = liste(
        "Agriculteur exploitant|Artisan|Commerçant|Chef d'entreprise|Cadre administratif|"
        "Ingénieur|Enseignant|Professeur des écoles|Infirmier|Aide-soignant|"
        "Employé de bureau|Employé de commerce|Ouvrier qualifié|Ouvrier agricole|"
        "Chauffeur routier|Agent de sécurité|Policier|Militaire|Étudiant|Lycéen|"
        "Retraité|Sans profession|Demandeur d'emploi|Profession libérale|Assistante maternelle");
    // Every call returns the same list object.
    return l;
}

// Reasons for a visit, written as lower-case fragments. Entries such as "suivi du diabète,
// résultats d'HbA1c" contain commas but remain single entries, because only '|' splits.
const QStringList& Motifs() {
    // Built once on first call.
    static const QStringList l =
        liste("toux fébrile depuis trois jours|renouvellement du traitement antihypertenseur|"
              "douleurs lombaires après un effort|suivi du diabète, résultats d'HbA1c|"
              "céphalées inhabituelles|certificat de non contre-indication au sport|"
              "vaccination antigrippale|douleur de gorge et fièvre|bilan annuel|"
              "fatigue persistante depuis un mois|éruption cutanée prurigineuse|"
              "douleurs abdominales et diarrhée|vertiges au lever|contrôle tensionnel|"
              "entorse de la cheville droite|troubles du sommeil|suivi de grossesse, 5e mois|"
              "examen du nourrisson, 9e mois|otalgie gauche|brûlures mictionnelles");
    // Every call returns the same list object.
    return l;
}

// Clinical findings for the examination part of a note. They contain measurements with slashes,
// decimal commas and a degree sign, as in "température 38,4 °C", all kept verbatim.
const QStringList& Examens() {
    // The "œ" in "œdème" is kept here, because only MajusculesSansAccents spells ligatures out,
    // and this list never goes through it.
    static const QStringList l =
        liste("auscultation cardio-pulmonaire normale|TA 13/8, pouls régulier à 72|"
              "température 38,4 °C, tympans normaux|abdomen souple, indolore|"
              "examen neurologique sans particularité|pharynx érythémateux, pas d'adénopathie|"
              "TA 15/9 aux deux bras|poids stable, IMC 27|lésions érythémato-squameuses des coudes|"
              "Lasègue négatif, contracture paravertébrale|examen clinique normal|"
              "œdème malléolaire, pas de signe de fracture");
    // Every call returns the same list object.
    return l;
}

// Outcomes for the closing part of a note. Some contain parentheses and numbers, as in
// "amoxicilline 6 jours", kept verbatim.
const QStringList& Conclusions() {
    // Built once from the joined literals. Commas inside entries such as "lombalgie commune,
    // antalgiques et kinésithérapie" do not split them.
    static const QStringList l = liste(
        "rhinopharyngite virale, traitement symptomatique|poursuite du traitement à l'identique|"
        "lombalgie commune, antalgiques et kinésithérapie|équilibre glycémique satisfaisant|"
        "demande de bilan biologique|adressé au cardiologue pour avis|certificat remis|"
        "angine à streptocoque (TDR positif), amoxicilline 6 jours|arrêt de travail de 3 jours|"
        "revoir dans un mois|pas de signe de gravité, surveillance|"
        "ordonnance de renouvellement pour 3 mois");
    // Every call returns the same list object, valid for the rest of the program.
    return l;
}

} // namespace DonneesDemo
