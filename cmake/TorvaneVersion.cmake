# Embeds the program's version record into an executable.
function(torvane_embed_version_record target)
endfunction()
