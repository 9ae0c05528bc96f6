vs.1.1
; Four taps around each texture coordinate for the blur. Vertex format 23: v0 position,
; v1 normal, v2 colour, v3 texture coordinate. c0..c3 hold the rows of "projMat",
; c4..c7 the tap offsets of "offsetTable" (x, y in texture units).
m4x4 oPos, v0, c0        ; position by the projection rows
add oT0.xy, v3, c4       ; the taps, one per texture stage
add oT1.xy, v3, c5
add oT2.xy, v3, c6
add oT3.xy, v3, c7
mov oD0, v2              ; vertex colour
