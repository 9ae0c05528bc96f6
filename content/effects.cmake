# Demo particle effects, built in code by tools/fxgen and written through the engine's XML
# output archive (content/zip/effects/NAME.xml). The room's two effects are placed by
# scenes/demo_room.xml; the others show one emitter shape, affector kind or feature each.
# fxgen NAME OUTPUT
set(QN_DEMO_EFFECTS
  room_glow room_drift
  fx_point fx_box fx_quad fx_circle
  fx_linear_movement fx_graphic_move fx_rotate fx_rotate_sprite fx_gravity fx_gravity_point
  fx_auto_rotate
  fx_tails fx_path fx_ambient
  hos_item_found_sparkle)
foreach(name ${QN_DEMO_EFFECTS})
  qn_content_generated(zip effects/${name}.xml
    COMMAND fxgen ${name} @OUTPUT@
    DEPENDS fxgen)
endforeach()
