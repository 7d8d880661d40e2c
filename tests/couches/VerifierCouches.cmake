cmake_minimum_required(VERSION 3.25)
# Fails when a file includes a file of a floor above its own. Arguments: SOURCES (the src
# folder), CORE (the core library's files, one per line), QT_UI (Qt's widget and GUI include
# folders).
#
# The floors, bottom to top:
#   0 platform/                 the layers that stand in for Windows services
#   1 core/                     configuration, connection, table records, toolkit
#   2 data classes              the core library's files of the subsystem folders, and contexte/
#   3 ui/                       what every page stands on
#   4 pages                     the other files of the subsystem folders
#   5 app/                      the shell, the only floor that knows every page
#   6 main.cpp
# A file may include its own floor and the floors below it; a page reaches another subsystem's
# pages only through the shell's factory. The set-up tool (setup/) stands on
# the core library alone. Besides, the core library includes no Qt widget or GUI header, and
# the settings know nothing of the clinical tables.
file(STRINGS ${CORE} fichiers_core)
file(STRINGS ${QT_UI} dossiers_ui)
set(fautes "")
set(noms_etages "plate-forme;cœur;classes de données;boîte à outils ui;pages;coquille app;main.cpp")

function(includes fichier resultat)
    file(STRINGS ${fichier} lignes REGEX "^[ \t]*#[ \t]*include")
    set(liste "")
    foreach(l ${lignes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" i "${l}")
        list(APPEND liste "${i}")
    endforeach()
    set(${resultat} ${liste} PARENT_SCOPE)
endfunction()

# A header of Qt's widget or GUI modules, named bare (<QWidget>) or with its module.
function(entete_ui include resultat)
    set(${resultat} FALSE PARENT_SCOPE)
    if(include MATCHES "^Qt(Widgets|Gui)/")
        set(${resultat} TRUE PARENT_SCOPE)
        return()
    endif()
    foreach(d ${dossiers_ui})
        if(d MATCHES "Qt(Widgets|Gui)$" AND EXISTS "${d}/${include}" AND NOT IS_DIRECTORY "${d}/${include}")
            set(${resultat} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

set(relatifs_core "")
foreach(f ${fichiers_core})
    if(NOT IS_ABSOLUTE "${f}")
        set(f "${SOURCES}/${f}")
    endif()
    if(f MATCHES "^${SOURCES}/")
        file(RELATIVE_PATH r ${SOURCES} ${f})
        list(APPEND relatifs_core ${r})
    endif()
endforeach()

# The floor of a file of src/, by its folder and, in a subsystem folder, by its library.
function(etage r resultat)
    if(r MATCHES "^platform/")
        set(e 0)
    elseif(r MATCHES "^core/")
        set(e 1)
    elseif(r MATCHES "^contexte/" OR r IN_LIST relatifs_core)
        set(e 2)
    elseif(r MATCHES "^ui/")
        set(e 3)
    elseif(r MATCHES "^app/")
        set(e 5)
    elseif(r STREQUAL "main.cpp")
        set(e 6)
    else()
        set(e 4)
    endif()
    set(${resultat} ${e} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE tous RELATIVE ${SOURCES} ${SOURCES}/*.h ${SOURCES}/*.cpp)
foreach(r ${tous})
    etage(${r} e)
    list(GET noms_etages ${e} nom)
    includes(${SOURCES}/${r} liste)
    foreach(i ${liste})
        if(r IN_LIST relatifs_core)
            entete_ui("${i}" ui)
            if(ui)
                list(APPEND fautes "${r} : la bibliothèque du cœur inclut l'en-tête graphique <${i}>")
            endif()
        endif()
        if(NOT EXISTS ${SOURCES}/${i} OR IS_DIRECTORY ${SOURCES}/${i})
            continue()
        endif()
        etage(${i} ei)
        list(GET noms_etages ${ei} nom_inclus)
        if(r MATCHES "^setup/")
            if(ei GREATER 2 AND NOT i MATCHES "^setup/")
                list(APPEND fautes "${r} : l'outil de création inclut \"${i}\" (${nom_inclus})")
            endif()
        elseif(ei GREATER e)
            list(APPEND fautes "${r} (${nom}) : inclut \"${i}\", d'un étage plus haut (${nom_inclus})")
        elseif(e EQUAL 4 AND ei EQUAL 4)
            string(REGEX REPLACE "/.*" "" dossier "${r}")
            string(REGEX REPLACE "/.*" "" dossier_inclus "${i}")
            if(NOT dossier STREQUAL dossier_inclus)
                list(APPEND fautes "${r} : inclut \"${i}\", une page d'un autre sous-système (passer par la fabrique de la coquille, ou placer ce qui est partagé dans ui/)")
            endif()
        endif()
        if(r MATCHES "^settings/" AND i MATCHES "^clinical/")
            list(APPEND fautes "${r} : les paramètres incluent \"${i}\"")
        endif()
    endforeach()
endforeach()

if(fautes)
    # One line each, as written (a fatal message would fold them).
    message(NOTICE "Dépendances contraires aux couches :")
    foreach(f ${fautes})
        message(NOTICE "${f}")
    endforeach()
    list(LENGTH fautes n)
    message(FATAL_ERROR "${n} dépendance(s) contraire(s) aux couches.")
endif()
list(LENGTH tous n)
message(STATUS "Couches respectées (${n} fichiers vérifiés).")
