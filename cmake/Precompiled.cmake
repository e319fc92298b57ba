# Precompiled headers: the standard, Qt and test headers nearly every file includes are parsed
# once per build instead of once per file. One donor target for each kind of target (the
# cores, the windows, the tests) precompiles them; the others reuse its header. A donor
# defines no macro of its own, since the compiler refuses a header made with a macro that
# the file using it lacks (it says so: -Winvalid-pch).
option(KORDAN_PCH "Precompile the headers most files include" ON)

set(KORDAN_PCH_CORE
    <algorithm> <array> <cstdint> <functional> <memory> <optional> <string> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QString> <QStringList>)
set(KORDAN_PCH_WINDOW ${KORDAN_PCH_CORE}
    <QApplication> <QCheckBox> <QComboBox> <QDateEdit> <QLabel> <QLineEdit> <QRadioButton>
    <QTabWidget> <QTableView> <QTextEdit> <QTimer> <QToolButton>)
set(KORDAN_PCH_TEST ${KORDAN_PCH_WINDOW} <gtest/gtest.h> <gmock/gmock.h>)

if(KORDAN_PCH)
    set(donorSource ${CMAKE_BINARY_DIR}/kordan_pch_donor.cpp)
    file(WRITE ${donorSource} "// Makes the precompiled headers; no code.\n")
    foreach(kind IN ITEMS CORE WINDOW TEST)
        string(TOLOWER ${kind} lower)
        add_library(kordan_pch_${lower} OBJECT ${donorSource})
        set_target_properties(kordan_pch_${lower} PROPERTIES AUTOMOC OFF)
        target_precompile_headers(kordan_pch_${lower} PRIVATE ${KORDAN_PCH_${kind}})
    endforeach()
    target_link_libraries(kordan_pch_core PRIVATE Qt6::Core)
    target_link_libraries(kordan_pch_window PRIVATE Qt6::Widgets)
    target_link_libraries(kordan_pch_test PRIVATE Qt6::Widgets GTest::gtest)
endif()

# kordan_pch_reuse(CORE|WINDOW|TEST TARGET...): the targets reuse that kind's header.
function(kordan_pch_reuse kind)
    if(KORDAN_PCH)
        string(TOLOWER ${kind} lower)
        foreach(target IN LISTS ARGN)
            target_precompile_headers(${target} REUSE_FROM kordan_pch_${lower})
        endforeach()
    endif()
endfunction()
