# The demo world: tools/worldgen writes the view database, the handlers (with the story
# scripts the description names appended), the background sprite table and one scene per
# view, and the configuration of each view's extension, from content/world/demo_world.txt;
# tools/imagegen paints each view's background and each scene node's picture (its painted
# picture of the same name, in the colour its line gives).
set(QN_WORLD_DESCRIPTION ${CMAKE_CURRENT_SOURCE_DIR}/world/demo_world.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QN_WORLD_DESCRIPTION})

# script FILE
file(STRINGS ${QN_WORLD_DESCRIPTION} QN_WORLD_SCRIPT_LINES REGEX "^script ")
set(QN_WORLD_SCRIPTS)
foreach(line ${QN_WORLD_SCRIPT_LINES})
  string(REGEX REPLACE "^script +([^ ]+).*$" "\\1" file "${line}")
  list(APPEND QN_WORLD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/world/${file})
endforeach()

foreach(pair "world/views.xml|views_xml" "world/view_neighbors.xml|neighbours_xml" "world/views.lua|views_lua"
             "world/world_sprites.lua|sprites_lua")
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 relpath)
  list(GET parts 1 kind)
  qn_content_generated(zip ${relpath}
    COMMAND worldgen ${QN_WORLD_DESCRIPTION} ${kind} @OUTPUT@
    DEPENDS worldgen ${QN_WORLD_DESCRIPTION} ${QN_WORLD_SCRIPTS})
endforeach()

# view NAME ID KIND WIDTH HEIGHT COLOUR ...
file(STRINGS ${QN_WORLD_DESCRIPTION} QN_WORLD_VIEWS REGEX "^view ")
foreach(line ${QN_WORLD_VIEWS})
  string(REGEX REPLACE " +" ";" words "${line}")
  list(GET words 1 name)
  list(GET words 4 width)
  list(GET words 5 height)
  list(GET words 6 colour)
  string(REPLACE "-" "_" stem "${name}")
  qn_content_generated(zip scenes/world/${stem}_scene.xml
    COMMAND worldgen ${QN_WORLD_DESCRIPTION} scene @OUTPUT@ ${name}
    DEPENDS worldgen ${QN_WORLD_DESCRIPTION})
  qn_content_generated(qnp textures/world/${stem}_background.png
    COMMAND imagegen png-rgb @OUTPUT@ ${width} ${height} ${stem}_background ${colour}
    DEPENDS imagegen ${QN_WORLD_DESCRIPTION})
  # ... extension CLASS: the extension's configuration file.
  if(line MATCHES " extension ")
    qn_content_generated(zip config/world/${stem}_extension.xml
      COMMAND worldgen ${QN_WORLD_DESCRIPTION} extension @OUTPUT@ ${name}
      DEPENDS worldgen ${QN_WORLD_DESCRIPTION})
  endif()
endforeach()

# node NAME WIDTH HEIGHT COLOUR ...: one picture per scene node.
file(STRINGS ${QN_WORLD_DESCRIPTION} QN_WORLD_NODES REGEX "^ *node ")
foreach(line ${QN_WORLD_NODES})
  string(STRIP "${line}" line)
  string(REGEX REPLACE " +" ";" words "${line}")
  list(GET words 1 name)
  list(GET words 2 width)
  list(GET words 3 height)
  list(GET words 4 colour)
  qn_content_generated(qnp textures/world/nodes/${name}.png
    COMMAND imagegen png-rgba @OUTPUT@ ${width} ${height} ${name} ${colour}
    DEPENDS imagegen ${QN_WORLD_DESCRIPTION})
endforeach()
