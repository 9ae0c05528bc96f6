vs.1.1
dcl_position v0
def c90, 0.5f, -1.0, 2e1, .25
m4x4 oPos, v0, c0
m4x3 r0.xyz, v1, c4
m3x4 r1, v1, c4
m3x3 r2, v1, c4
m3x2 r3, v1, c4
mov a0.x, c9.x
mov r4, c[a0.x + 4]
add r5, -r4.wzyx, c[12 + a0.x].xy
sub r6, r5, v2
mul r7, r6, r6.x
mad r8, r7, v3, -c90
dp3 r9.x, r8, r8
dp4 r9.y, r8, r8
rcp r9.z, r9.x
rsq r9.w, r9.y
min r10, r9, c90
max r10, r10, -c90
slt r11, r10, r9
sge r11, r11, r10
exp r0.w, r11.x
expp r1, r11.y
log r2.w, r1.z
logp r3, r1.w
lit r4, r3
dst r5, r4, r3
frc r6.xy, r5
nop
mov oD0, r6
mov oD1.xyz, r5
mov oT0, v3
mov oT7.xy, v2
mov oFog, r1.x
mov oPts.x, r2
