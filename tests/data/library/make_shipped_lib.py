# Regenerates the shipped device library Lib/ (catalogs, views, DevList.xml) in
# the form the program writes itself: python3 tests/data/library/make_shipped_lib.py Lib
# The library tests check that every shipped view loads and re-saves byte for byte.
import uuid, os, sys

OUT = sys.argv[1]
NS = uuid.UUID('6f1c2a4e-0b1d-4a53-9e27-3c5d8b7a9f10')
def key(*parts):
    return uuid.uuid5(NS, '/'.join(str(p) for p in parts)).hex.upper()

def esc(s):
    return (s.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;').replace('"', '&quot;')
             .replace('\r', '&#13;').replace('\n', '&#10;').replace('\t', '&#9;'))

class E:
    def __init__(self, name, attrs=None, children=None):
        self.name, self.attrs, self.children = name, attrs or [], children or []
    def add(self, c):
        self.children.append(c); return c
    def write(self, out, depth):
        ind = '  ' * depth
        a = ''.join(' %s="%s"' % (k, esc(str(v))) for k, v in self.attrs)
        if not self.children:
            out.append('%s<%s%s />\n' % (ind, self.name, a))
        else:
            out.append('%s<%s%s>\n' % (ind, self.name, a))
            for c in self.children: c.write(out, depth + 1)
            out.append('%s</%s>\n' % (ind, self.name))

def save(root, path):
    out = ['<?xml version="1.0"?>\n']
    root.write(out, 0)
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(''.join(out))

# ---- catalogs -------------------------------------------------------------
DATATYPES = [
    (0, 'DPT1_Boolean', 'DPT 1.001', 'Boolean', 1),
    (1, 'DPT1_1BitControled', 'DPT 1.002', 'Boolean', 1),
    (2, 'DPT1_3BitControled', 'DPT 3.007', 'Byte', 1),
    (3, 'DPT1_CharSet', 'DPT 4.001', 'Byte', 1),
    (4, 'DPT1_8BitUnsigned', 'DPT 5.010', 'Byte', 1),
    (5, 'DPT1_8BitSigned', 'DPT 6.010', 'ShortInt', 1),
    (6, 'DPT2_UnsignedValue', 'DPT 7.001', 'Word', 2),
    (7, 'DPT2_SignedValue', 'DPT 8.001', 'SmallInt', 2),
    (8, 'DPT2_FloatedValue', 'DPT 9.001', 'Single', 2),
    (9, 'DPT2_Version', 'DPT 217.001', 'String', 2),
    (10, 'DPT3_Time', 'DPT 10.001', 'TTime', 3),
    (11, 'DPT3_Date', 'DPT 11.001', 'TDate', 3),
    (12, 'DPT4_UnsignedValue', 'DPT 12.001', 'Cardinal', 4),
    (13, 'DPT4_SignedValue', 'DPT 13.001', 'Integer', 4),
    (14, 'DPT4_FloatedValue', 'DPT 14.000', 'Single', 4),
    (15, 'DPT4_Access', 'DPT 15.000', 'Integer', 4),
    (16, 'DPT8_DateTime', 'DPT 19.001', 'TDateTime', 6),
    (17, 'DPT8_ShortString', 'DPT 16.000', 'String', 8),
    (18, 'DPT14_String', 'DPT 16.001', 'String', 14),
    (19, 'DPT8_Data', 'DPT 232.600', 'Binary', 8),
    (25, 'DPT15_IP', 'DPT 275.100', 'String', 15),
    (26, 'DPT17_Mac', 'DPT 275.101', 'String', 17),
]
root = E('Root')
for i, name, knx, pc, ln in DATATYPES:
    root.add(E('DPType', [('ID', i), ('Name', name), ('KNXType', knx), ('Type', pc), ('Length', ln), ('FixLen', '1')]))
save(root, os.path.join(OUT, 'DataType.xml'))

PERMS = [(0, 'Everyone', 0), (1, 'Installer', 1), (2, 'Service', 2)]
root = E('Root')
for i, name, v in PERMS:
    root.add(E('DPType', [('ID', i), ('Name', name), ('Value', v)]))
save(root, os.path.join(OUT, 'Permission.xml'))

VIEWTYPES = [(0, 'Label', 'Read-only text'), (1, 'CheckBox', 'Check box for on/off values'),
             (2, 'ComboBox', 'Drop-down list of named values'), (3, 'HexEdit', 'Hexadecimal digits'),
             (4, 'IPEdit', 'IPv4 address'), (5, 'MemoEdit', 'Multi-line text'),
             (6, 'SpinEdit', 'Whole number within limits'), (7, 'TextEdit', 'One-line text')]
VT = {n: i for i, n, d in VIEWTYPES}
root = E('Root')
for i, name, d in VIEWTYPES:
    root.add(E('DPType', [('ID', i), ('Name', name), ('Desc', d)]))
save(root, os.path.join(OUT, 'PCViewType.xml'))

# ---- captions: ENU, DEU, FRA, ESP, CHS -------------------------------------
T = {
 'grp.info': ('Device Information', 'Geräteinformation', "Informations sur l'appareil", 'Información del dispositivo', '设备信息'),
 'grp.net': ('Network', 'Netzwerk', 'Réseau', 'Red', '网络'),
 'grp.status': ('Status', 'Status', 'État', 'Estado', '状态'),
 'grp.audio': ('Audio', 'Audio', 'Audio', 'Audio', '音频'),
 'grp.door': ('Door', 'Tür', 'Porte', 'Puerta', '门'),
 'grp.call': ('Call', 'Ruf', 'Appel', 'Llamada', '呼叫'),
 'grp.display': ('Display', 'Anzeige', 'Affichage', 'Pantalla', '显示'),
 'grp.lang': ('Language and Time', 'Sprache und Zeit', 'Langue et heure', 'Idioma y hora', '语言和时间'),
 'grp.adv': ('Advanced', 'Erweitert', 'Avancé', 'Avanzado', '高级'),
 'p.name': ('Device Name', 'Gerätename', "Nom de l'appareil", 'Nombre del dispositivo', '设备名称'),
 'p.type': ('Device Type', 'Gerätetyp', "Type d'appareil", 'Tipo de dispositivo', '设备类型'),
 'p.fw': ('Firmware Version', 'Firmware-Version', 'Version du micrologiciel', 'Versión de firmware', '固件版本'),
 'p.hw': ('Hardware Version', 'Hardware-Version', 'Version matérielle', 'Versión de hardware', '硬件版本'),
 'p.sn': ('Serial Number', 'Seriennummer', 'Numéro de série', 'Número de serie', '序列号'),
 'p.mac': ('MAC Address', 'MAC-Adresse', 'Adresse MAC', 'Dirección MAC', 'MAC 地址'),
 'p.mfd': ('Manufacture Date', 'Herstellungsdatum', 'Date de fabrication', 'Fecha de fabricación', '生产日期'),
 'p.ip': ('IP Address', 'IP-Adresse', 'Adresse IP', 'Dirección IP', 'IP 地址'),
 'p.mask': ('Subnet Mask', 'Subnetzmaske', 'Masque de sous-réseau', 'Máscara de subred', '子网掩码'),
 'p.gw': ('Gateway', 'Gateway', 'Passerelle', 'Puerta de enlace', '网关'),
 'p.node': ('Node Number', 'Knotennummer', 'Numéro de nœud', 'Número de nodo', '节点号'),
 'p.uptime': ('Running Time (s)', 'Laufzeit (s)', 'Durée de fonctionnement (s)', 'Tiempo de funcionamiento (s)', '运行时间 (秒)'),
 'p.temp': ('Board Temperature (°C)', 'Platinentemperatur (°C)', 'Température de la carte (°C)', 'Temperatura de la placa (°C)', '主板温度 (°C)'),
 'p.addr': ('Bus Address', 'Busadresse', 'Adresse de bus', 'Dirección de bus', '总线地址'),
 'p.tamper': ('Tamper Switch', 'Sabotagekontakt', 'Contact anti-arrachement', 'Interruptor antisabotaje', '防拆开关'),
 'q.spk': ('Speaker Volume', 'Lautsprecherlautstärke', 'Volume du haut-parleur', 'Volumen del altavoz', '扬声器音量'),
 'q.mic': ('Microphone Gain', 'Mikrofonverstärkung', 'Gain du microphone', 'Ganancia del micrófono', '麦克风增益'),
 'q.ring': ('Ring Tone', 'Klingelton', 'Sonnerie', 'Tono de llamada', '铃声'),
 'q.ringvol': ('Ring Volume', 'Klingellautstärke', 'Volume de la sonnerie', 'Volumen del timbre', '铃声音量'),
 'q.key': ('Key Tone', 'Tastenton', 'Bip des touches', 'Tono de teclas', '按键音'),
 'q.open': ('Door Open Time (s)', 'Türöffnungszeit (s)', "Durée d'ouverture de porte (s)", 'Tiempo de apertura de puerta (s)', '开门时间 (秒)'),
 'q.contact': ('Door Contact Monitoring', 'Türkontaktüberwachung', 'Surveillance du contact de porte', 'Supervisión del contacto de puerta', '门磁检测'),
 'q.alarm': ('Door Open Alarm Delay (s)', 'Türoffen-Alarmverzögerung (s)', "Délai d'alarme porte ouverte (s)", 'Retardo de alarma de puerta abierta (s)', '门未关报警延时 (秒)'),
 'q.pulse': ('Lock Pulse (ms)', 'Türöffnerimpuls (ms)', 'Impulsion de gâche (ms)', 'Pulso de cerradura (ms)', '锁控脉冲 (毫秒)'),
 'q.calltime': ('Call Timeout (s)', 'Rufzeitlimit (s)', "Délai d'appel (s)", 'Tiempo límite de llamada (s)', '呼叫超时 (秒)'),
 'q.talk': ('Talk Time (s)', 'Gesprächszeit (s)', 'Durée de conversation (s)', 'Tiempo de conversación (s)', '通话时间 (秒)'),
 'q.monitor': ('Monitor Time (s)', 'Beobachtungszeit (s)', 'Durée de surveillance (s)', 'Tiempo de monitorización (s)', '监视时间 (秒)'),
 'q.callmode': ('Call Mode', 'Rufmodus', "Mode d'appel", 'Modo de llamada', '呼叫模式'),
 'q.retry': ('Call Retries', 'Rufwiederholungen', "Tentatives d'appel", 'Reintentos de llamada', '呼叫重试次数'),
 'q.lang': ('Language', 'Sprache', 'Langue', 'Idioma', '语言'),
 'q.tz': ('Time Zone Offset (min)', 'Zeitzonenversatz (min)', 'Décalage horaire (min)', 'Diferencia horaria (min)', '时区偏移 (分钟)'),
 'q.dst': ('Daylight Saving Time', 'Sommerzeit', "Heure d'été", 'Horario de verano', '夏令时'),
 'q.nightstart': ('Night Mode Start', 'Nachtmodus Beginn', 'Début du mode nuit', 'Inicio del modo nocturno', '夜间模式开始'),
 'q.nightend': ('Night Mode End', 'Nachtmodus Ende', 'Fin du mode nuit', 'Fin del modo nocturno', '夜间模式结束'),
 'q.holiday': ('Holiday Date', 'Feiertag', 'Jour férié', 'Día festivo', '假日日期'),
 'q.clock': ('Clock Synchronised At', 'Uhr synchronisiert am', 'Horloge synchronisée le', 'Reloj sincronizado el', '时钟同步时间'),
 'q.welcome': ('Welcome Text', 'Begrüßungstext', "Texte d'accueil", 'Texto de bienvenida', '欢迎文字'),
 'q.note': ('Installer Note', 'Installateurnotiz', "Note de l'installateur", 'Nota del instalador', '安装备注'),
 'q.bright': ('Backlight Level (%)', 'Hintergrundbeleuchtung (%)', 'Rétroéclairage (%)', 'Retroiluminación (%)', '背光亮度 (%)'),
 'q.screensaver': ('Screen Saver (s)', 'Bildschirmschoner (s)', "Économiseur d'écran (s)", 'Salvapantallas (s)', '屏保时间 (秒)'),
 'q.center': ('Management Center IP', 'IP der Verwaltungszentrale', 'IP du centre de gestion', 'IP del centro de gestión', '管理中心 IP'),
 'q.minfw': ('Minimum Peer Firmware', 'Mindest-Firmware der Gegenstelle', 'Micrologiciel minimal du pair', 'Firmware mínimo del par', '对端最低固件版本'),
 'q.card': ('Master Card Block', 'Masterkarten-Block', 'Bloc de carte maître', 'Bloque de tarjeta maestra', '主卡数据块'),
 'q.counter': ('Door Open Counter', 'Türöffnungszähler', "Compteur d'ouvertures", 'Contador de aperturas', '开门计数'),
 'q.offset': ('Temperature Offset (°C)', 'Temperaturkorrektur (°C)', 'Correction de température (°C)', 'Corrección de temperatura (°C)', '温度校正 (°C)'),
 'q.guardmode': ('Guard Mode', 'Wachmodus', 'Mode gardien', 'Modo conserje', '管理机模式'),
 'q.record': ('Record Calls', 'Anrufe aufzeichnen', 'Enregistrer les appels', 'Grabar llamadas', '通话录音'),
 'q.dnd': ('Do Not Disturb', 'Nicht stören', 'Ne pas déranger', 'No molestar', '免打扰'),
 'q.sens': ('Camera Sensitivity', 'Kameraempfindlichkeit', 'Sensibilité de la caméra', 'Sensibilidad de la cámara', '摄像头灵敏度'),
 'q.unlockcode': ('Unlock Code Length', 'Länge des Öffnungscodes', "Longueur du code d'ouverture", 'Longitud del código de apertura', '开锁密码长度'),
 'q.floor': ('Floor Offset', 'Etagenversatz', "Décalage d'étage", 'Desplazamiento de planta', '楼层偏移'),
 'v.classic': ('Classic', 'Klassisch', 'Classique', 'Clásico', '经典'),
 'v.dingdong': ('Ding-Dong', 'Ding-Dong', 'Ding-Dong', 'Din-Don', '叮咚'),
 'v.melody': ('Melody', 'Melodie', 'Mélodie', 'Melodía', '旋律'),
 'v.chime': ('Chime', 'Gong', 'Carillon', 'Campanilla', '钟声'),
 'v.digital': ('Digital', 'Digital', 'Numérique', 'Digital', '电子音'),
 'v.silent': ('Silent', 'Lautlos', 'Silencieux', 'Silencio', '静音'),
 'v.seq': ('One after another', 'Nacheinander', "L'un après l'autre", 'Uno tras otro', '顺序呼叫'),
 'v.all': ('All at once', 'Alle gleichzeitig', 'Tous en même temps', 'Todos a la vez', '同时呼叫'),
 'v.low': ('Low', 'Niedrig', 'Faible', 'Baja', '低'),
 'v.mid': ('Medium', 'Mittel', 'Moyenne', 'Media', '中'),
 'v.high': ('High', 'Hoch', 'Élevée', 'Alta', '高'),
 'v.day': ('Day', 'Tag', 'Jour', 'Día', '白天'),
 'v.night': ('Night', 'Nacht', 'Nuit', 'Noche', '夜间'),
 'v.auto': ('Automatic', 'Automatisch', 'Automatique', 'Automático', '自动'),
}
LANGS = ['ENU', 'DEU', 'FRA', 'ESP', 'CHS']
LANGNAMES = [('0', 'English'), ('1', '简体中文'), ('2', '繁體中文'), ('3', 'Deutsch'), ('4', 'Español'),
             ('5', 'Français'), ('6', 'Italiano'), ('7', 'Português'), ('8', 'Русский'), ('9', 'Türkçe'),
             ('10', 'Slovenčina')]

def label(name, k):
    el = E(name)
    if k:
        for lang, text in zip(LANGS, T[k]):
            el.add(E('Items', [('Language', lang), ('Text', text)]))
    return el

def valuelist(values):
    el = E('ValueList')
    for v, k in values:
        it = E('Items', [('Value', v)])
        if isinstance(k, str) and k in T:
            it.add(label('PCLabel', k))
        else:
            pc = E('PCLabel'); pc.add(E('Items', [('Language', 'ENU'), ('Text', k)])); it.add(pc)
        it.add(E('PCDesc'))
        el.add(it)
    return el

DESC = {
 'p.type': ('The model text the device reports; selects this view.',),
 'q.pulse': ('How long the lock output is energised.',),
 'q.open': ('How long the door stays released after an unlock.',),
}

def item(tag, dev, id_, name, k, dtype, vtype, group, value='', default='', mn='', mx='', ro=False, perm=None, values=None):
    attrs = [('ID', id_), ('PKey', key(dev, tag, id_)), ('Name', name), ('Value', value),
             ('IsReadOnly', 'true' if ro else 'false'), ('Desc', DESC.get(k, ('',))[0]),
             ('DataType', dtype), ('Permission', perm if perm is not None else (0 if ro else 1)),
             ('ViewType', VT[vtype]), ('DefaultValue', default), ('MinValue', mn), ('MaxValue', mx)]
    el = E(tag, attrs)
    el.add(label('PCLabel', k))
    desc = E('PCDesc')
    if k in DESC: desc.add(E('Items', [('Language', 'ENU'), ('Text', DESC[k][0])]))
    el.add(desc)
    el.add(valuelist(values or []))
    el.attrs += [('IsDiscard', '0'), ('Group', group)]
    return el

RING = [('1', 'v.classic'), ('2', 'v.dingdong'), ('3', 'v.melody'), ('4', 'v.chime'), ('5', 'v.digital'), ('6', 'v.silent')]
LEVEL = [('0', 'v.low'), ('1', 'v.mid'), ('2', 'v.high')]

def props(dev, devtype, fw, network, station_addr=False, extra=()):
    P = lambda *a, **kw: item('Property', dev, *a, **kw)
    out = [
        P(1, 'DevName', 'p.name', 18, 'TextEdit', 1, value='', default=''),
        P(2, 'DevType', 'p.type', 18, 'Label', 1, value=devtype, default=devtype, ro=True),
        P(3, 'FwVer', 'p.fw', 9, 'Label', 1, value=fw, default=fw, ro=True),
        P(4, 'HwVer', 'p.hw', 9, 'Label', 1, value='2.0.1', default='2.0.1', ro=True),
        P(5, 'SerialNo', 'p.sn', 19, 'HexEdit', 1, value='4B56%012X' % (0x1A2F00 + len(dev)), default='', ro=True),
        P(7, 'MfgDate', 'p.mfd', 11, 'Label', 1, value='03/15/2026', default='03/15/2026', ro=True),
    ]
    if network:
        out += [
            P(6, 'MacAddr', 'p.mac', 26, 'Label', 1, value='00:1A:4B:%02X:12:34' % (0x10 + len(dev)), default='', ro=True),
            P(10, 'IPAddr', 'p.ip', 25, 'IPEdit', 2, value='192.168.1.100', default='192.168.1.100'),
            P(11, 'NetMask', 'p.mask', 25, 'IPEdit', 2, value='255.255.255.0', default='255.255.255.0'),
            P(12, 'Gateway', 'p.gw', 25, 'IPEdit', 2, value='192.168.1.1', default='192.168.1.1'),
            P(13, 'NodeNo', 'p.node', 6, 'SpinEdit', 2, value='1', default='1', mn='1', mx='999'),
        ]
    if station_addr:
        out += [P(14, 'BusAddr', 'p.addr', 6, 'SpinEdit', 1, value='1', default='1', mn='1', mx='500')]
    out += [
        P(20, 'Uptime', 'p.uptime', 12, 'Label', 3, value='0', default='0', ro=True),
        P(21, 'BoardTemp', 'p.temp', 8, 'Label', 3, value='36.50', default='36.50', ro=True),
    ]
    out += list(extra)
    return out

def prop_groups(dev, network):
    G = lambda id_, name, k, perm=0: E('PropertyGroup', [('ID', id_), ('PKey', key(dev, 'PG', id_)), ('Name', name)],
                                       [label('PCLabel', k), E('PCDesc')])
    gs = [G(1, 'Info', 'grp.info')]
    if network: gs.append(G(2, 'Network', 'grp.net'))
    gs.append(G(3, 'Status', 'grp.status'))
    for g in gs: g.attrs.append(('Permission', 0))
    return gs

def param_groups(dev, ids):
    names = {10: ('Audio', 'grp.audio'), 20: ('Door', 'grp.door'), 30: ('Call', 'grp.call'), 40: ('Display', 'grp.display'),
             50: ('LangTime', 'grp.lang'), 60: ('Advanced', 'grp.adv')}
    out = []
    for i in ids:
        n, k = names[i]
        out.append(E('ParameterGroup', [('ID', i), ('PKey', key(dev, 'QG', i)), ('Name', n)],
                     [label('PCLabel', k), E('PCDesc'), ]))
        out[-1].attrs.append(('Permission', 1 if i == 60 else 0))
    return out

def Q(dev):
    return lambda *a, **kw: item('Parameter', dev, *a, **kw)

def view(dev, viewname, brief, devclass, devtype, ver, properties, pgroups, parameters, qgroups, prop_order=None, param_order=None):
    root = E('Root', [('FileType', 'DeviceView'), ('ViewName', viewname), ('Brief', brief)])
    pv = root.add(E('PropertyViews'))
    porder = prop_order or [int(dict(p.attrs)['ID']) for p in properties]
    for n, pid in enumerate(porder, 1):
        pv.add(E('ViewItem', [('ID', n), ('PKey', key(dev, 'PV', n)), ('ViewObjID', pid)]))
    qv = root.add(E('ParameterViews'))
    qorder = param_order or [int(dict(p.attrs)['ID']) for p in parameters]
    for n, qid in enumerate(qorder, 1):
        qv.add(E('ViewItem', [('ID', n), ('PKey', key(dev, 'QV', n)), ('ViewObjID', qid)]))
    d = root.add(E('Define'))
    b, m, s = ver
    d.add(E('DefineInfo', [('CreateTime', '2026-03-01 09:30:00'), ('ModifyTime', '2026-06-18 16:05:42'),
                           ('DeviceName', devtype), ('BaseAddr', '00000000'), ('BVer', b), ('MVer', m), ('SVer', s),
                           ('Locked', 'false'), ('IsLastVersion', 'true'), ('DeviceClass', devclass)]))
    d.add(E('PropertyGroups', children=pgroups))
    d.add(E('ParameterGroups', children=qgroups))
    d.add(E('Properties', children=properties))
    d.add(E('Parameters', children=parameters))
    return root

LANGLIST = [(v, n) for v, n in LANGNAMES]
VIEWS = []

# ---- IP unit (class IPG) ------------------------------------------------------
dev = 'IPG'; q = Q(dev)
params = [
    q(100, 'SpkVol', 'q.spk', 4, 'SpinEdit', 10, default='6', mn='0', mx='10'),
    q(101, 'MicGain', 'q.mic', 4, 'SpinEdit', 10, default='5', mn='0', mx='10'),
    q(102, 'RingTone', 'q.ring', 2, 'ComboBox', 10, default='1', values=RING),
    q(103, 'KeyTone', 'q.key', 0, 'CheckBox', 10, default='1'),
    q(110, 'DoorOpenTime', 'q.open', 6, 'SpinEdit', 20, default='5', mn='1', mx='60'),
    q(111, 'DoorContact', 'q.contact', 1, 'CheckBox', 20, default='0'),
    q(112, 'DoorAlarmDelay', 'q.alarm', 6, 'SpinEdit', 20, default='60', mn='0', mx='600'),
    q(113, 'LockPulse', 'q.pulse', 13, 'SpinEdit', 20, default='500', mn='100', mx='5000'),
    q(114, 'DoorCounter', 'q.counter', 12, 'Label', 20, default='0', ro=True),
    q(120, 'CallTimeout', 'q.calltime', 6, 'SpinEdit', 30, default='30', mn='10', mx='120'),
    q(121, 'TalkTime', 'q.talk', 6, 'SpinEdit', 30, default='120', mn='30', mx='600'),
    q(122, 'MonitorTime', 'q.monitor', 6, 'SpinEdit', 30, default='30', mn='10', mx='300'),
    q(123, 'CallMode', 'q.callmode', 4, 'ComboBox', 30, default='0', values=[('0', 'v.seq'), ('1', 'v.all')]),
    q(130, 'Language', 'q.lang', 3, 'ComboBox', 50, default='0', values=LANGLIST),
    q(131, 'TzOffset', 'q.tz', 7, 'SpinEdit', 50, default='60', mn='-720', mx='840'),
    q(132, 'DST', 'q.dst', 0, 'CheckBox', 50, default='1'),
    q(133, 'NightStart', 'q.nightstart', 10, 'TextEdit', 50, default='22:00:00'),
    q(134, 'NightEnd', 'q.nightend', 10, 'TextEdit', 50, default='06:30:00'),
    q(135, 'Holiday', 'q.holiday', 11, 'TextEdit', 50, default='12/25/2026'),
    q(136, 'ClockSync', 'q.clock', 16, 'Label', 50, default='01/01/2026 00:00:00', ro=True),
    q(140, 'CenterIP', 'q.center', 25, 'IPEdit', 60, default='192.168.1.2'),
    q(141, 'MinPeerFw', 'q.minfw', 9, 'TextEdit', 60, default='1.2.0'),
    q(142, 'CardBlock', 'q.card', 19, 'HexEdit', 60, default='00000000000000A5'),
    q(143, 'Note', 'q.note', 18, 'MemoEdit', 60, default=''),
    q(144, 'Welcome', 'q.welcome', 17, 'TextEdit', 60, default='Welcome'),
    q(145, 'TempOffset', 'q.offset', 8, 'TextEdit', 60, default='0.50'),
]
VIEWS.append(('IPG', view(dev, 'IP Unit', 'IP gateway unit for door stations and indoor monitors', 'IPG', 'KV-IPG2100', (1, 4, 12),
                          props(dev, 'KV-IPG2100', '1.4.12', True), prop_groups(dev, True),
                          params, param_groups(dev, [10, 20, 30, 50, 60]))))

# ---- guard unit (class GL) -------------------------------------------------------
dev = 'GL'; q = Q(dev)
params = [
    q(100, 'SpkVol', 'q.spk', 4, 'SpinEdit', 10, default='7', mn='0', mx='10'),
    q(101, 'MicGain', 'q.mic', 4, 'SpinEdit', 10, default='5', mn='0', mx='10'),
    q(102, 'RingTone', 'q.ring', 2, 'ComboBox', 10, default='4', values=RING),
    q(104, 'RingVol', 'q.ringvol', 4, 'SpinEdit', 10, default='8', mn='0', mx='10'),
    q(120, 'CallTimeout', 'q.calltime', 6, 'SpinEdit', 30, default='45', mn='10', mx='120'),
    q(121, 'TalkTime', 'q.talk', 6, 'SpinEdit', 30, default='180', mn='30', mx='600'),
    q(124, 'GuardMode', 'q.guardmode', 4, 'ComboBox', 30, default='2', values=[('0', 'v.day'), ('1', 'v.night'), ('2', 'v.auto')]),
    q(125, 'RecordCalls', 'q.record', 0, 'CheckBox', 30, default='0'),
    q(130, 'Language', 'q.lang', 3, 'ComboBox', 50, default='0', values=LANGLIST),
    q(131, 'TzOffset', 'q.tz', 7, 'SpinEdit', 50, default='60', mn='-720', mx='840'),
    q(133, 'NightStart', 'q.nightstart', 10, 'TextEdit', 50, default='20:00:00'),
    q(134, 'NightEnd', 'q.nightend', 10, 'TextEdit', 50, default='07:00:00'),
    q(140, 'CenterIP', 'q.center', 25, 'IPEdit', 60, default='192.168.1.2'),
    q(143, 'Note', 'q.note', 18, 'MemoEdit', 60, default=''),
    q(146, 'Brightness', 'q.bright', 14, 'TextEdit', 40, default='80.00'),
]
VIEWS.append(('GL', view(dev, 'Guard Unit', 'Concierge guard unit', 'GL', 'KV-GL3200', (1, 2, 3),
                         props(dev, 'KV-GL3200', '1.2.3', True), prop_groups(dev, True),
                         params, param_groups(dev, [10, 30, 40, 50, 60]))))

# ---- common station (class CS) ------------------------------------------------------
dev = 'CS'; q = Q(dev)
params = [
    q(100, 'SpkVol', 'q.spk', 4, 'SpinEdit', 10, default='6', mn='0', mx='10'),
    q(101, 'MicGain', 'q.mic', 4, 'SpinEdit', 10, default='6', mn='0', mx='10'),
    q(103, 'KeyTone', 'q.key', 0, 'CheckBox', 10, default='1'),
    q(110, 'DoorOpenTime', 'q.open', 6, 'SpinEdit', 20, default='3', mn='1', mx='60'),
    q(111, 'DoorContact', 'q.contact', 1, 'CheckBox', 20, default='1'),
    q(113, 'LockPulse', 'q.pulse', 13, 'SpinEdit', 20, default='300', mn='100', mx='5000'),
    q(115, 'CodeLen', 'q.unlockcode', 5, 'SpinEdit', 20, default='6', mn='4', mx='8'),
    q(120, 'CallTimeout', 'q.calltime', 6, 'SpinEdit', 30, default='30', mn='10', mx='120'),
    q(126, 'CallRetries', 'q.retry', 4, 'SpinEdit', 30, default='2', mn='0', mx='5'),
    q(130, 'Language', 'q.lang', 3, 'ComboBox', 50, default='0', values=LANGLIST),
    q(144, 'Welcome', 'q.welcome', 17, 'TextEdit', 40, default='Welcome'),
    q(147, 'Sensitivity', 'q.sens', 4, 'ComboBox', 40, default='1', values=LEVEL),
    q(148, 'FloorOffset', 'q.floor', 5, 'SpinEdit', 60, default='0', mn='-5', mx='5'),
]
VIEWS.append(('CS', view(dev, 'Common Entrance Station', 'Entrance panel shared by a building', 'CS', 'KV-CS5100', (2, 0, 7),
                         props(dev, 'KV-CS5100', '2.0.7', False, station_addr=True,
                               extra=[item('Property', dev, 22, 'Tamper', 'p.tamper', 0, 'CheckBox', 3, value='0', default='0')]),
                         prop_groups(dev, False), params, param_groups(dev, [10, 20, 30, 40, 50, 60]))))

# ---- door station (class DS) -------------------------------------------------------------
dev = 'DS'; q = Q(dev)
params = [
    q(100, 'SpkVol', 'q.spk', 4, 'SpinEdit', 10, default='7', mn='0', mx='10'),
    q(101, 'MicGain', 'q.mic', 4, 'SpinEdit', 10, default='5', mn='0', mx='10'),
    q(110, 'DoorOpenTime', 'q.open', 6, 'SpinEdit', 20, default='5', mn='1', mx='60'),
    q(111, 'DoorContact', 'q.contact', 1, 'CheckBox', 20, default='0'),
    q(112, 'DoorAlarmDelay', 'q.alarm', 6, 'SpinEdit', 20, default='90', mn='0', mx='600'),
    q(113, 'LockPulse', 'q.pulse', 13, 'SpinEdit', 20, default='500', mn='100', mx='5000'),
    q(114, 'DoorCounter', 'q.counter', 12, 'Label', 20, default='0', ro=True),
    q(120, 'CallTimeout', 'q.calltime', 6, 'SpinEdit', 30, default='30', mn='10', mx='120'),
    q(121, 'TalkTime', 'q.talk', 6, 'SpinEdit', 30, default='90', mn='30', mx='600'),
    q(130, 'Language', 'q.lang', 3, 'ComboBox', 50, default='0', values=LANGLIST),
    q(147, 'Sensitivity', 'q.sens', 4, 'ComboBox', 40, default='1', values=LEVEL),
    q(149, 'NightLight', 'q.nightstart', 10, 'TextEdit', 40, default='19:30:00'),
]
VIEWS.append(('DS', view(dev, 'Door Station', 'Villa door station with camera', 'DS', 'KV-DS4300', (1, 1, 0),
                         props(dev, 'KV-DS4300', '1.1.0', False, station_addr=True,
                               extra=[item('Property', dev, 22, 'Tamper', 'p.tamper', 0, 'CheckBox', 3, value='0', default='0')]),
                         prop_groups(dev, False), params, param_groups(dev, [10, 20, 30, 40, 50]))))

# ---- indoor monitor (class IM) -----------------------------------------------------------
dev = 'IM'; q = Q(dev)
params = [
    q(102, 'RingTone', 'q.ring', 2, 'ComboBox', 10, default='2', values=RING),
    q(104, 'RingVol', 'q.ringvol', 4, 'SpinEdit', 10, default='6', mn='0', mx='10'),
    q(100, 'SpkVol', 'q.spk', 4, 'SpinEdit', 10, default='5', mn='0', mx='10'),
    q(103, 'KeyTone', 'q.key', 0, 'CheckBox', 10, default='1'),
    q(127, 'DND', 'q.dnd', 1, 'CheckBox', 30, default='0'),
    q(121, 'TalkTime', 'q.talk', 6, 'SpinEdit', 30, default='120', mn='30', mx='600'),
    q(122, 'MonitorTime', 'q.monitor', 6, 'SpinEdit', 30, default='30', mn='10', mx='300'),
    q(146, 'Brightness', 'q.bright', 14, 'TextEdit', 40, default='70.00'),
    q(150, 'ScreenSaver', 'q.screensaver', 6, 'SpinEdit', 40, default='60', mn='15', mx='600'),
    q(130, 'Language', 'q.lang', 3, 'ComboBox', 50, default='0', values=LANGLIST),
    q(131, 'TzOffset', 'q.tz', 7, 'SpinEdit', 50, default='60', mn='-720', mx='840'),
    q(135, 'Holiday', 'q.holiday', 11, 'TextEdit', 50, default='01/01/2027'),
    q(143, 'Note', 'q.note', 18, 'MemoEdit', 60, default=''),
]
VIEWS.append(('IM', view(dev, 'Indoor Monitor', '7-inch colour indoor monitor', 'IM', 'KV-IM7100', (1, 3, 5),
                         props(dev, 'KV-IM7100', '1.3.5', False, station_addr=True), prop_groups(dev, False),
                         params, param_groups(dev, [10, 30, 40, 50, 60]))))

devlist = E('Root', [('Version', 'V2017_1.0')])
for cls, root in VIEWS:
    vid = key('view', cls)
    info = [c for c in root.children if c.name == 'Define'][0].children[0]
    a = dict(info.attrs)
    ver = '%02d.%02d.%02d' % (a['BVer'], a['MVer'], a['SVer'])
    fname = vid + '.dvf'
    save(root, os.path.join(OUT, fname))
    devlist.add(E('View', [('ID', vid), ('ViewName', dict(root.attrs)['ViewName']), ('FileName', fname),
                           ('DeviceType', a['DeviceName']), ('DeviceClass', cls), ('Version', ver)]))
save(devlist, os.path.join(OUT, 'DevList.xml'))
print('ok')
