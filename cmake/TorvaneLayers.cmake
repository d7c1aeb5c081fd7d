# The one map of the layers: which units (a header and its source, named
# without extension) make up each library, which libraries it uses directly,
# and what kind of code it is:
#   linux  the only library that calls Linux
#   plain  draws nothing: no Qt, no Linux
#   qt     draws, with Qt Widgets
#   mpi    draws nothing and speaks MPI (torvane-mpi's own units)
# cmake/TorvaneLibraries.cmake and cmake/TorvaneGui.cmake build the libraries
# from it, and the test LayerRules (tests/layers/check_layers.sh) checks every
# include against the copy written to <build>/layers.map. A new unit is added
# here and nowhere else; docs/developing.md says where a new unit goes.

set_property(GLOBAL PROPERTY TORVANE_MAP_LINES "")

function(torvane_map library)
  cmake_parse_arguments(M "" "KIND" "USES;UNITS" ${ARGN})
  set(TORVANE_UNITS_${library} ${M_UNITS} PARENT_SCOPE)
  list(JOIN M_USES "," uses)
  if(uses STREQUAL "")
    # A tab is white space to the shell's read: an empty field would vanish.
    set(uses "-")
  endif()
  list(JOIN M_UNITS " " units)
  set_property(GLOBAL APPEND PROPERTY TORVANE_MAP_LINES "${library}\t${M_KIND}\t${uses}\t${units}")
endfunction()

# The source files of a library's units; a unit may be a header alone.
function(torvane_map_sources library out)
  set(sources "")
  foreach(unit ${TORVANE_UNITS_${library}})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${unit}.cpp)
      list(APPEND sources ${PROJECT_SOURCE_DIR}/${unit}.cpp)
    endif()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

torvane_map(torvane_platform KIND linux UNITS
  platform/uOsClock platform/uOsConsole platform/uOsDiskStats platform/uOsElf platform/uOsError platform/uOsFile
  platform/uOsFileStamp platform/uOsFolder platform/uOsHttp platform/uOsLinks platform/uOsLocale platform/uOsMemory
  platform/uOsMounts platform/uOsPageCache platform/uOsProcess platform/uOsResult platform/uOsRing platform/uOsShell
  platform/uOsSocket platform/uOsSoundTheme platform/uOsSysInfo platform/uOsSystem platform/uOsText platform/uOsTime)

# Message levels, the logger seam, the reporting routines and translation of their texts.
torvane_map(torvane_messages KIND plain USES torvane_platform UNITS
  framework/messages/uMessageLevel framework/messages/uLogger framework/messages/uMsg framework/shell/uDictionary)

# The clock with its rounded arithmetic, the number formats, value readers and parser.
torvane_map(torvane_numbers KIND plain USES torvane_messages UNITS
  framework/numbers/uClock framework/numbers/uDParser framework/numbers/uEloFunctions
  framework/numbers/uGoniometricFunctions framework/numbers/uHashTable framework/numbers/uInputFormat
  framework/numbers/uLatencyHistogram framework/numbers/uLogicFunctions framework/numbers/uMathFunctions
  framework/numbers/uNamespace framework/numbers/uOutputFormat framework/numbers/uParserMsg
  framework/numbers/uPhysicsFunctions framework/numbers/uStatisticsFunctions framework/numbers/uVector)

# File access, folders, the settings file and the run statistics.
torvane_map(torvane_files KIND plain USES torvane_numbers UNITS
  framework/files/uDFile framework/files/uDIniFile framework/files/uEscapes framework/files/uFile
  framework/files/uFiles framework/files/uProjectInfo framework/files/uRWFile framework/files/uStart
  framework/files/uUserFolders)

# The log file and the application shell's services that draw nothing.
torvane_map(torvane_log KIND plain USES torvane_files UNITS
  framework/messages/uLog framework/shell/uCSVFile framework/shell/uDictionaryFile framework/shell/uGlobalOptions
  framework/shell/uLongOperation framework/shell/uParams framework/shell/uStartup framework/shell/uSystemFacts
  framework/shell/uWebUpdate framework/sound/uWave framework/controls/uOptions)

# The engine: operation control and the runs, without text, JSON or window.
torvane_map(torvane_engine KIND plain USES torvane_log UNITS
  app/engine/uProcess app/engine/uMemoryFill app/engine/uRunPlan app/engine/uRandomBlocks app/engine/uBenchmark
  app/engine/uReadBack app/engine/uTestFiles
  app/engine/uSuite app/engine/uSelfChecks app/engine/uQueuedTransfer)

# A run's result as the panel's lines, as JSON, tables lined up by characters, the speed unit,
# CSV fields and the suite's grid as text.
torvane_map(torvane_report KIND plain USES torvane_engine UNITS
  app/report/uResultJson app/report/uResultText app/report/uTextTable app/report/uSpeedUnit app/report/uCsvField
  app/report/uSuiteTable)

# The run history in SQLite and its exports.
torvane_map(torvane_history KIND plain USES torvane_report UNITS
  app/history/uStoredRun app/history/uHistory app/history/uExport app/history/uSqlite app/history/uImport)

# torvane-cli's command line, its terminal view and messages, the history table and the machine's facts.
torvane_map(torvane_cli KIND plain USES torvane_history UNITS
  app/cli/uCliArguments app/cli/uCliOutput app/cli/uCliView app/cli/uCliSystem app/cli/uHistoryTable
  app/cli/uCliCommands app/cli/uCliSizes)

# torvane-mpi's command line, the ranks of its MPI job, the run in every rank
# and rank 0's report. Kind mpi: the only library that may speak MPI.
torvane_map(torvane_mpi KIND mpi USES torvane_cli UNITS
  app/mpi/uMpiArguments app/mpi/uMpiLink app/mpi/uMpiReport app/mpi/uMpiRun)

# The framework's units that draw: start-up and shut-down, the message dialog,
# the file dialogs, sounds and the controls. They never use the program.
torvane_map(torvane_framework_gui KIND qt USES torvane_log UNITS
  framework/shell/uCommon framework/shell/uFileDialogs framework/shell/uMenus framework/shell/uMultiIns
  framework/shell/uSplash framework/shell/uTranslateForm framework/messages/uMsgDlg
  framework/sound/uSounds framework/sound/uSoundOutput framework/sound/ufSounds
  framework/controls/uAbout framework/controls/uDBitmap framework/controls/uDButton framework/controls/uDEdit
  framework/controls/uDForm framework/controls/uDGauge framework/controls/uDLabel framework/controls/uDMemo
  framework/controls/uDTimer framework/controls/uDWinControl framework/controls/uDispl framework/controls/uFirstUse
  framework/controls/uDrawCaption framework/controls/uGetInt framework/controls/uGetStr framework/controls/uGetTime
  framework/controls/uIniControls framework/controls/uMemStatus framework/controls/uMnemonics
  framework/controls/uSysInfo framework/controls/ufOptions)

# The main window, the History window, their charts and the desktop program's start.
torvane_map(torvane_window KIND qt USES torvane_framework_gui torvane_history UNITS
  app/window/uMain app/window/uMeasureOptions app/window/uLiveCurve app/window/uThroughputPlot app/window/uChartPicture
  app/window/uHistoryWindow app/window/uWindowMain app/window/uSuiteGrid)

get_property(TORVANE_MAP_LINES GLOBAL PROPERTY TORVANE_MAP_LINES)
list(JOIN TORVANE_MAP_LINES "\n" TORVANE_MAP_TEXT)
file(WRITE ${CMAKE_BINARY_DIR}/layers.map "${TORVANE_MAP_TEXT}\n")
