# orvo_qt_target(target...)
#
# Runs moc on the target's sources. Only targets that use Qt ask for it, so
# the codec, lha64 and the GoogleTest programs build without moc.
function(orvo_qt_target)
  set_target_properties(${ARGN} PROPERTIES AUTOMOC ON)
endfunction()
